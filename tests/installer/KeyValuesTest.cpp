#include "KeyValues.h"

#include <gtest/gtest.h>

#include <string>

namespace drovana::installer {
namespace {

// The entries of a document in one line: key=value, key{...}.
std::string Flatten(const std::vector<KeyValue>& entries) {
    std::string text;
    for (const KeyValue& entry : entries) {
        text += entry.key;
        text += entry.section ? "{" + Flatten(entry.children) + "}" : "=" + entry.value;
        text += ";";
    }
    return text;
}

struct ParseCase {
    const char* name;
    std::string text;
    const char* entries;
};

TEST(ParseKeyValues, ReadsWhatSteamWrites) {
    const ParseCase cases[] = {
        {"nested sections", "\"a\"\n{\n\t\"b\"\t\t\"1\"\n\t\"c\" { \"d\" \"2\" }\n}\n",
         "a{b=1;c{d=2;};};"},
        {"CR LF line ends", "\"a\"\r\n{\r\n\t\"b\"\t\"x y\"\r\n}\r\n", "a{b=x y;};"},
        {"comments", "// head\n\"a\" // after key\n{ \"b\" \"1\" // tail\n}", "a{b=1;};"},
        {"escapes", R"("p" "C:\\Program Files\\Steam" "q" "say \"hi\"\tthen\nend" "r" "\x")",
         "p=C:\\Program Files\\Steam;q=say \"hi\"\tthen\nend;r=\\x;"},
        {"bare tokens", "a { b 1 c two }", "a{b=1;c=two;};"},
        {"conditions are skipped", "\"a\" \"1\" [$WIN32]\n\"b\" [$LINUX] { }", "a=1;b{};"},
        {"byte order mark", "\xEF\xBB\xBF\"a\" \"1\"", "a=1;"},
        {"empty values and keys", "\"\" \"\" \"a\" \"\"", "=;a=;"},
        {"non-ASCII kept as bytes",
         "\"p\" \"/home/j\xC3\xBCrgen/St\xC3\xA9"
         "am\"",
         "p=/home/j\xC3\xBCrgen/St\xC3\xA9"
         "am;"},
        {"empty text", "", ""},
        {"a quote inside a bare token ends it", "a\"b\"", "a=b;"},
    };
    for (const ParseCase& c : cases) {
        const KeyValueDocument document = ParseKeyValues(c.text);
        EXPECT_EQ(document.error, "") << c.name;
        EXPECT_EQ(Flatten(document.entries), c.entries) << c.name;
    }
}

struct MalformedCase {
    const char* name;
    std::string text;
    const char* error;
};

TEST(ParseKeyValues, NamesTheLineOfAMalformedText) {
    const MalformedCase cases[] = {
        {"unterminated quote", "\"a\"\n{\n\"b\" \"1\n}\n",
         "line 3: a quoted text has no closing quote"},
        {"unclosed section", "\"a\" {\n\"b\" \"1\"\n", "line 3: a section has no closing brace"},
        {"stray closing brace", "\"a\" \"1\"\n}", "line 2: a closing brace has no section"},
        {"section without a name", "{ \"a\" \"1\" }", "line 1: a section has no name"},
        {"key without value at the end", "\"a\" { \"b\" }", "line 1: the key \"b\" has no value"},
        {"key without value", "\"a\"", "line 1: the key \"a\" has no value"},
        {"deep named sections",
         [] {
             std::string text;
             for (int i = 0; i < 80; ++i) {
                 text += "k {";
             }
             return text;
         }(),
         "line 1: sections are nested too deep"},
    };
    for (const MalformedCase& c : cases) {
        const KeyValueDocument document = ParseKeyValues(c.text);
        EXPECT_EQ(document.error, c.error) << c.name;
        EXPECT_TRUE(document.entries.empty()) << c.name;
    }
}

TEST(FindKey, IgnoresCaseAndTakesTheFirst) {
    const KeyValueDocument document =
        ParseKeyValues("LibraryFolders { x 1 } libraryfolders { y 2 }");
    const KeyValue* found = FindKey(document.entries, "libraryFOLDERS");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Flatten(found->children), "x=1;");
    EXPECT_EQ(FindKey(document.entries, "library"), nullptr);
}

}  // namespace
}  // namespace drovana::installer
