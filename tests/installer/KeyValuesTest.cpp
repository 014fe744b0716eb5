/*
 * Checks the parser for Steam's text format of keys, values and nested sections. Flatten turns a
 * parsed tree into one line, so a table row can state a whole document as a string. A second table
 * pairs malformed texts with their exact messages, and the last test covers the lookup by key.
 */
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
        // A section calls Flatten again for its children, so each level adds a pair of braces.
        // Sections end with a semicolon too: a{b=1;};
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
    // Known escapes are decoded, while the unknown \x keeps its backslash. A condition in square
    // brackets is dropped and its entry kept, whichever platform it names. A quoted key may be
    // empty. The literals with "am" are split because a hex escape takes in all hex digits that
    // follow, and the a would become part of it.
    const ParseCase cases[] = {
        {.name = "nested sections",
         .text = "\"a\"\n{\n\t\"b\"\t\t\"1\"\n\t\"c\" { \"d\" \"2\" }\n}\n",
         .entries = "a{b=1;c{d=2;};};"},
        {.name = "CR LF line ends",
         .text = "\"a\"\r\n{\r\n\t\"b\"\t\"x y\"\r\n}\r\n",
         .entries = "a{b=x y;};"},
        {.name = "comments",
         .text = "// head\n\"a\" // after key\n{ \"b\" \"1\" // tail\n}",
         .entries = "a{b=1;};"},
        {.name = "escapes",
         .text = R"("p" "C:\\Program Files\\Steam" "q" "say \"hi\"\tthen\nend" "r" "\x")",
         .entries = "p=C:\\Program Files\\Steam;q=say \"hi\"\tthen\nend;r=\\x;"},
        {.name = "bare tokens", .text = "a { b 1 c two }", .entries = "a{b=1;c=two;};"},
        {.name = "conditions are skipped",
         .text = "\"a\" \"1\" [$WIN32]\n\"b\" [$LINUX] { }",
         .entries = "a=1;b{};"},
        {.name = "byte order mark", .text = "\xEF\xBB\xBF\"a\" \"1\"", .entries = "a=1;"},
        {.name = "empty values and keys", .text = "\"\" \"\" \"a\" \"\"", .entries = "=;a=;"},
        {.name = "non-ASCII kept as bytes",
         .text = "\"p\" \"/home/j\xC3\xBCrgen/St\xC3\xA9"
                 "am\"",
         .entries = "p=/home/j\xC3\xBCrgen/St\xC3\xA9"
                    "am;"},
        {.name = "empty text", .text = "", .entries = ""},
        {.name = "a quote inside a bare token ends it", .text = "a\"b\"", .entries = "a=b;"},
    };
    for (const ParseCase& c : cases) {
        const KeyValueDocument document = ParseKeyValues(c.text);
        // An empty error means success; comparing it as text prints the parser's message when a
        // row fails.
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
        {.name = "unterminated quote",
         .text = "\"a\"\n{\n\"b\" \"1\n}\n",
         .error = "line 3: a quoted text has no closing quote"},
        {.name = "unclosed section",
         .text = "\"a\" {\n\"b\" \"1\"\n",
         .error = "line 3: a section has no closing brace"},
        {.name = "stray closing brace",
         .text = "\"a\" \"1\"\n}",
         .error = "line 2: a closing brace has no section"},
        {.name = "section without a name",
         .text = "{ \"a\" \"1\" }",
         .error = "line 1: a section has no name"},
        {.name = "key without value at the end",
         .text = "\"a\" { \"b\" }",
         .error = "line 1: the key \"b\" has no value"},
        {.name = "key without value",
         .text = "\"a\"",
         .error = "line 1: the key \"a\" has no value"},
        {.name = "deep named sections",
         .text =
             [] {
                 std::string text;
                 // 80 levels go past the parser's limit. Each brace has a key before it, since a
                 // section without a name would fail with a different message.
                 for (int i = 0; i < 80; ++i) {
                     text += "k {";
                 }
                 return text;
             }(),
         .error = "line 1: sections are nested too deep"},
    };
    for (const MalformedCase& c : cases) {
        const KeyValueDocument document = ParseKeyValues(c.text);
        EXPECT_EQ(document.error, c.error) << c.name;
        // An error also discards what was read before it: the stray brace row has a complete pair
        // on its first line.
        EXPECT_TRUE(document.entries.empty()) << c.name;
    }
}

// Both sections match when case is ignored, and the first in the document wins, so x is found and
// y is not. The beginning of a key, such as library, is no match.
TEST(FindKey, IgnoresCaseAndTakesTheFirst) {
    const KeyValueDocument document =
        ParseKeyValues("LibraryFolders { x 1 } libraryfolders { y 2 }");
    const KeyValue* found = FindKey(document.entries, "libraryFOLDERS");
    // Fatal, because found is dereferenced next.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Flatten(found->children), "x=1;");
    EXPECT_EQ(FindKey(document.entries, "library"), nullptr);
}

}  // namespace
}  // namespace drovana::installer
