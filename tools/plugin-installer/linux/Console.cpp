#include <cstdio>

#include "TextSink.h"

namespace drovana::installer {

namespace {

// Through stdio, as the rest of a Linux program writes.
class StdioText final : public TextSink {
public:
    explicit StdioText(std::FILE* stream) : stream_(stream) {}
    void Flush() override { std::fflush(stream_); }

private:
    void Write(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stream_);
    }

    std::FILE* stream_;
};

}  // namespace

TextSink& StandardOutput() {
    static StdioText out(stdout);
    return out;
}

TextSink& StandardError() {
    static StdioText err(stderr);
    return err;
}

}  // namespace drovana::installer
