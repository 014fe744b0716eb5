#include "KeyValues.h"

#include <cstddef>
#include <optional>

#include "platform/Wildcard.h"

namespace drovana::installer {

namespace {

// Deep enough for every file Steam writes; a bound keeps hostile input from exhausting the stack
// of the recursive destruction.
constexpr std::size_t kMaxDepth = 64;

enum class TokenKind { Text, Open, Close, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    int line = 1;
};

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {
        constexpr std::string_view bom = "\xEF\xBB\xBF";
        if (text_.substr(0, bom.size()) == bom) {
            pos_ = bom.size();
        }
    }

    // The next token, or nullopt with error() set.
    std::optional<Token> Next() {
        for (;;) {
            SkipSpaceAndComments();
            if (pos_ >= text_.size()) {
                return Token{TokenKind::End, {}, line_};
            }
            const char c = text_[pos_];
            if (c == '{' || c == '}') {
                ++pos_;
                return Token{c == '{' ? TokenKind::Open : TokenKind::Close, {}, line_};
            }
            std::optional<Token> token = c == '"' ? Quoted() : Bare();
            if (!token) {
                return std::nullopt;
            }
            if (IsCondition(token->text) && c != '"') {
                continue;
            }
            return token;
        }
    }

    const std::string& error() const { return error_; }

private:
    static bool IsCondition(std::string_view text) {
        return text.size() >= 2 && text.front() == '[' && text.back() == ']';
    }

    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }

    void SkipSpaceAndComments() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (IsSpace(c)) {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') {
                    ++pos_;
                }
            } else {
                return;
            }
        }
    }

    std::optional<Token> Quoted() {
        Token token{TokenKind::Text, {}, line_};
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') {
                return token;
            }
            if (c == '\n') {
                ++line_;
            }
            if (c == '\\' && pos_ < text_.size()) {
                token.text += Unescape(text_[pos_++]);
                continue;
            }
            token.text += c;
        }
        error_ = "line " + std::to_string(token.line) + ": a quoted text has no closing quote";
        return std::nullopt;
    }

    static std::string Unescape(char c) {
        switch (c) {
            case 'n':
                return "\n";
            case 't':
                return "\t";
            case '\\':
            case '"':
                return std::string(1, c);
            default:
                return std::string{'\\', c};
        }
    }

    std::optional<Token> Bare() {
        Token token{TokenKind::Text, {}, line_};
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (IsSpace(c) || c == '"' || c == '{' || c == '}') {
                break;
            }
            token.text += c;
            ++pos_;
        }
        return token;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::string error_;
};

class Parser {
public:
    explicit Parser(std::string_view text) : tokens_(text) {}

    KeyValueDocument Parse() {
        KeyValueDocument document;
        if (!ParseEntries(document.entries, 0)) {
            document.entries.clear();
            document.error = error_;
        }
        return document;
    }

private:
    bool Fail(int line, std::string_view what) {
        error_ = "line " + std::to_string(line) + ": " + std::string(what);
        return false;
    }

    bool Advance(Token& token) {
        std::optional<Token> next = tokens_.Next();
        if (!next) {
            error_ = tokens_.error();
            return false;
        }
        token = std::move(*next);
        return true;
    }

    // Entries up to the end of the text (depth 0) or up to the closing brace of a section.
    bool ParseEntries(std::vector<KeyValue>& entries, std::size_t depth) {
        Token token;
        for (;;) {
            if (!Advance(token)) {
                return false;
            }
            switch (token.kind) {
                case TokenKind::End:
                    return depth == 0 || Fail(token.line, "a section has no closing brace");
                case TokenKind::Close:
                    return depth > 0 || Fail(token.line, "a closing brace has no section");
                case TokenKind::Open:
                    return Fail(token.line, "a section has no name");
                case TokenKind::Text:
                    if (!ParseValue(entries, std::move(token), depth)) {
                        return false;
                    }
                    break;
            }
        }
    }

    bool ParseValue(std::vector<KeyValue>& entries, Token key, std::size_t depth) {
        Token token;
        if (!Advance(token)) {
            return false;
        }
        KeyValue entry;
        entry.key = std::move(key.text);
        switch (token.kind) {
            case TokenKind::Text:
                entry.value = std::move(token.text);
                break;
            case TokenKind::Open:
                if (depth + 1 > kMaxDepth) {
                    return Fail(token.line, "sections are nested too deep");
                }
                entry.section = true;
                if (!ParseEntries(entry.children, depth + 1)) {
                    return false;
                }
                break;
            case TokenKind::Close:
            case TokenKind::End:
                return Fail(key.line, "the key \"" + entry.key + "\" has no value");
        }
        entries.push_back(std::move(entry));
        return true;
    }

    Tokenizer tokens_;
    std::string error_;
};

}  // namespace

KeyValueDocument ParseKeyValues(std::string_view text) {
    return Parser(text).Parse();
}

const KeyValue* FindKey(const std::vector<KeyValue>& entries, std::string_view key) {
    for (const KeyValue& entry : entries) {
        if (EqualsIgnoreCase(entry.key, key)) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace drovana::installer
