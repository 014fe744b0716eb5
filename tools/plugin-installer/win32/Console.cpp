#include <windows.h>

#include "TextSink.h"
#include "platform/win32/WideText.h"

namespace drovana::installer {

namespace {

// A console gets the text as UTF-16 through WriteConsoleW, so that folder names show in any
// console code page; a file or a pipe gets the UTF-8 bytes. Lines end in CR LF, as a Windows
// program's text output does.
class StandardHandleText final : public TextSink {
public:
    explicit StandardHandleText(DWORD which) : which_(which) {}

private:
    void Write(std::string_view text) override {
        std::string lines;
        for (const char c : text) {
            if (c == '\n') {
                lines += '\r';
            }
            lines += c;
        }
        HANDLE handle = GetStdHandle(which_);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            return;
        }
        DWORD mode = 0;
        if (GetConsoleMode(handle, &mode)) {
            const std::wstring wide = Utf8ToWide(lines);
            DWORD written = 0;
            WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
            return;
        }
        DWORD written = 0;
        WriteFile(handle, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    }

    DWORD which_;
};

}  // namespace

TextSink& StandardOutput() {
    static StandardHandleText out(STD_OUTPUT_HANDLE);
    return out;
}

TextSink& StandardError() {
    static StandardHandleText err(STD_ERROR_HANDLE);
    return err;
}

}  // namespace drovana::installer
