#pragma once

#include <string>
#include <string_view>

namespace drovana::installer {

// Where drovana-plugin's reports and errors go: UTF-8 text with '\n' line ends, handed on piece
// by piece. Each system's program writes its standard output and error through one (linux/ and
// win32/ Console.cpp); the tests collect it in a TextBuffer.
class TextSink {
public:
    TextSink() = default;
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    virtual ~TextSink() = default;

    TextSink& operator<<(std::string_view text) {
        Write(text);
        return *this;
    }
    TextSink& operator<<(char c) {
        Write(std::string_view(&c, 1));
        return *this;
    }
    // What was written reaches its reader now (a prompt before the answer is read).
    virtual void Flush() {}

protected:
    virtual void Write(std::string_view text) = 0;
};

class TextBuffer final : public TextSink {
public:
    const std::string& text() const { return text_; }

private:
    void Write(std::string_view text) override { text_ += text; }

    std::string text_;
};

// The program's standard output and standard error.
TextSink& StandardOutput();
TextSink& StandardError();

}  // namespace drovana::installer
