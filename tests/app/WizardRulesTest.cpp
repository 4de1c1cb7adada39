// The new-profile wizard's rules that need no window.

#include "app/WizardTextLogRules.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

using testhelpers::TempFolder;

// The literals with zero bytes pass an explicit length, since a std::string built from the pointer
// alone would stop at the first NUL. The "high" literal is split because a hex escape takes in
// every hex digit after it, and the d of "d line" is one.
TEST(WizardRules, SampleFileChecksRefuseWithTheirTexts)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
        // True for a sample refused by its content; a file that can't be opened leaves it false,
        // as the missing.log check below the loop shows.
        bool focus;
    } cases[] = {
        {"short", "abc", "File contains unknown attributes.", true},
        {"empty", "", "File contains unknown attributes.", true},
        {"utf8", "\xEF\xBB\xBFhello\n", "File contains a text encoding, UTF-8, that is not supported.", true},
        {"utf16", std::string("\xFF\xFEh\0i\0", 6), "File contains a text encoding, UTF-16LE, that is not supported.",
         true},
        {"nul", std::string("ab\0d line\n", 10),
         "File contains binary data which is not supported.  Please select a text file.", true},
        {"high",
         "ab\xE9"
         "d line\n",
         "File contains binary data which is not supported.  Please select a text file.", true},
        {"ascii", "a,b,c\n1,2,3\n", "", false},
    };
    for (const Case& c : cases) {
        const std::string path = folder / c.name;
        TempFolder::Write(path, c.bytes);
        const SampleCheck check = CheckSampleFile(path);
        EXPECT_EQ(check.error, c.error) << c.name;
        EXPECT_EQ(check.focusEdit, c.focus) << c.name;
    }
    const SampleCheck missing = CheckSampleFile(folder / "missing.log");
    EXPECT_EQ(missing.error, "Can't open file.");
    EXPECT_FALSE(missing.focusEdit);
}

// The current extension comes back only when the file name has no dot: "/logs.old/app" with "txt"
// gives "txt", while "/logs/app." with "log" gives an empty one. A backslash ends a folder name as
// a slash does.
TEST(WizardRules, ExtensionComesFromTheFileNameOnly)
{
    const struct {
        const char* path;
        const char* current;
        const char* extension;
    } cases[] = {
        {"/logs/app.log", "", "log"},    {"/logs/app.tar.gz", "", "gz"},
        {"/logs.old/app", "txt", "txt"}, // a dot in a folder name is no extension
        {"C:\\logs.old\\app", "", ""},   {"/logs/app.", "log", ""},
        {"app.csv", "x", "csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SampleExtension(c.path, c.current), c.extension) << c.path;
}

TEST(WizardRules, ChoiceTextsAndTheirCharacters)
{
    const struct {
        const char* stored;
        const char* shown;
    } delimiters[] = {{"\t", "\\t(tab)"}, {"\n", "\\n(End of line)"}, {",", ",(comma)"}, {"", ",(comma)"},
                      {":", ":(colon)"},  {";", ";(semi-colon)"},     {"|", "|(pipe)"},  {"#", "#"}};
    for (const auto& c : delimiters) {
        EXPECT_EQ(DelimiterChoiceText(c.stored), c.shown) << c.stored;
        // An empty delimiter is shown as the comma, so it comes back as "," and not as empty.
        // Empty text, by contrast, stays empty, so the comma is put in only on the way to the
        // screen.
        EXPECT_EQ(FieldDelimiterFromText(c.shown), *c.stored ? c.stored : ",") << c.shown;
    }
    EXPECT_EQ(FieldDelimiterFromText(""), "");

    const struct {
        // A std::string, so that a qualifier of one NUL character can be told from an empty one.
        // Both show as "(none)" and come back empty.
        std::string stored;
        const char* shown;
        const char* back;
    } qualifiers[] = {{"", "(none)", ""},
                      {std::string(1, '\0'), "(none)", ""},
                      {"\"", "\"(double quote)", "\""},
                      {"'", "'(single quote)", "'"},
                      {"~", "~", "~"}};
    for (const auto& c : qualifiers) {
        EXPECT_EQ(QualifierChoiceText(c.stored), c.shown);
        EXPECT_EQ(QualifierFromText(c.shown), c.back);
    }
    // Qualifiers take no escapes.
    EXPECT_EQ(QualifierFromText("\\t"), "\\");

    // Only the leading delimiter counts and the words in brackets are dropped. A backslash pair
    // that is no known escape, such as \x, gives just the backslash.
    const struct {
        const char* text;
        const char* delimiter;
    } headers[] = {{"\\t(tab)", "\t"}, {"|(pipe)", "|"}, {";", ";"}, {"", ""}, {"\\x", "\\"}};
    for (const auto& c : headers)
        EXPECT_EQ(HeaderDelimiterFromText(c.text), c.delimiter) << c.text;

    EXPECT_EQ(LineEndingFromText("Windows(CR LF)"), 1);
    EXPECT_EQ(LineEndingFromText("Unix(LF)"), 2);
    EXPECT_EQ(LineEndingFromText("Macintosh(CR)"), 3);
    // Text that names none of the three endings gets the same number as Windows.
    EXPECT_EQ(LineEndingFromText("Unknown"), 1);
}
