/*
 * Runs the field parsers of the text logs alone over literal texts, then joined in a ParserChain.
 * A table case names a field, SingleParser turns it into a parser, and the loop compares the
 * character answered, the text given and the distance the cursor moved; Skip then has to make the
 * same move. The chain tests go on to columns: which fields make one, where a requested column
 * stops the walk and what stays after a field that fails. Parsers move the caller's cursor by
 * reference, so a run has to begin with a cursor set to the start of its text.
 */
#include "textlogs/FieldParsers.h"

#include "core/SystemTimeText.h"
#include "textlogs/TextLogTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace textlogtest;

namespace {

// One field parsed alone: what it gives, where it stops and the character it answers.
struct ParseCase {
    // Printed with a failed check, because all the cases share one test body.
    const char* label;
    Field field;
    std::string text;
    // Delimited and Enclosure answer the delimiter or end tag they stopped at, and a line end
    // answers '\n' even where the text holds a lone CR. The other parsers answer the character now
    // under the cursor. 0 means a failure, or that the text ended at the cursor.
    char result;
    std::string out;
    // Counted from the start of the text and including the delimiter or end tag: "a,b" gives the
    // field "a" but moves 2. Like out, it is compared only when result is not 0.
    std::size_t consumed;
    // As the eol cases show, 1 ends lines with CR LF, 2 with LF and 3 with CR. Only the
    // end-of-line parser receives it.
    int lineEndings = 1;
};

// The chain's one parser through ParseLine would hide the cursor; run the parser directly.
struct SingleParser {
    // Picks the parser by the exact method name; a name that none of the tests matches ends as a
    // regular expression. Enclosure takes its start tag as "[" and its end tag from the field's
    // parameter, or "]" when that is empty. A width of -1 turns into 4294967295 in the unsigned
    // cast, which is why no text is long enough for it.
    explicit SingleParser(const Field& field, int lineEndings)
    {
        TextLogProfile::FieldData data = MakeField(field);
        // A reference into data, so it is good only while this constructor runs; the parsers are
        // given what they need as arguments.
        const std::string& m = data.parsingMethod;
        // Only the first character of the qualifier counts, and 0 stands for a field without one.
        const char q = data.parsingTextQualifier.empty() ? 0 : data.parsingTextQualifier[0];
        // Has to come before the plain Delimited branch: both share the method name, and only a
        // delimiter that begins with '\n' tells them apart. The other way round, line ends would
        // be parsed as an ordinary one-character delimiter and lineEndings would have no effect.
        if (m == "Delimited" && !data.parsingDelimiter.empty() && data.parsingDelimiter[0] == '\n')
            parser = std::make_unique<EolFieldParser>(lineEndings, q);
        else if (m == "Delimited")
            parser = std::make_unique<DelimitedFieldParser>(
                data.parsingDelimiter.empty() ? ',' : data.parsingDelimiter[0], q);
        else if (m == "Enclosure")
            parser = std::make_unique<EnclosureFieldParser>("[", field.parameter.empty() ? "]" : field.parameter);
        else if (m == "Fixed Width")
            parser = std::make_unique<FixedWidthParser>(static_cast<unsigned>(data.parsingWidth));
        else if (m == "Date/Time")
            parser = std::make_unique<DateTimeParser>(data.parsingFormat, data.outputFormat);
        else if (m == "Integer")
            parser = std::make_unique<IntegerParser>(data.parsingBase);
        else if (m == "Real")
            parser = std::make_unique<RealParser>();
        else
            parser = std::make_unique<RegExParser>(data.parsingFormat, data.outputFormat);
    }
    // Owned through the base class, so the loops call Parse and Skip without knowing which parser
    // they hold.
    std::unique_ptr<Parser> parser;
};

} // namespace

// Two traces. The text "x""y",z reads as x"y: the doubled quote gives one quote, and six quoted
// bytes plus the comma make 7. An enclosure looks for its start tag within the first 256
// characters: with 255 before "[a]" the tag is the 256th, and the cursor ends at 255 + 3 = 258;
// with 256 before it the search stops at 256 with an empty field and answers the last character it
// passed.
TEST(FieldParsers, EachParserOverItsCases)
{
    // Texts with a zero byte inside are built with an explicit length or by adding the character
    // '\0', because a string made from a plain literal would end at that byte and the case would
    // test a shorter text.
    const std::vector<ParseCase> cases = {
        {"delimited a,b", {"f", "Delimited", ","}, "a,b", ',', "a", 2},
        {"delimited needs its delimiter", {"f", "Delimited", ","}, "b", 0, "", 0},
        {"delimited quoted with doubled quote", {"f", "Delimited", ","}, "\"x\"\"y\",z", ',', "x\"y", 7},
        {"delimited quoted then junk", {"f", "Delimited", ","}, "\"x\"junk,z", ',', "x", 8},
        {"delimited empty field", {"f", "Delimited", ","}, ",z", ',', "", 1},
        {"delimited default comma", {"f", "Delimited", ""}, "a,b", ',', "a", 2},
        {"delimited zero byte fails", {"f", "Delimited", ","}, std::string("a\0,b", 4), 0, "", 0},
        {"delimited unclosed quote", {"f", "Delimited", ","}, "\"abc,", 0, "", 0},
        {"eol crlf", {"f", "Delimited", "\n"}, "abc\r\nx", '\n', "abc", 5},
        {"eol lone cr stays text", {"f", "Delimited", "\n"}, "a\rb\r\n", '\n', "a\rb", 5},
        {"eol cr cr lf ends at the second cr", {"f", "Delimited", "\n"}, "a\r\r\nnext", '\n', "a\r", 4},
        {"eol lone lf is text under crlf", {"f", "Delimited", "\n"}, "a\nb\r\n", '\n', "a\nb", 5},
        {"eol without line end fails", {"f", "Delimited", "\n"}, "abc", 0, "", 0},
        {"eol lf", {"f", "Delimited", "\n"}, "abc\ndef\n", '\n', "abc", 4, 2},
        {"eol lf without line end fails", {"f", "Delimited", "\n"}, "abc", 0, "", 0, 2},
        {"eol lf zero byte fails", {"f", "Delimited", "\n"}, std::string("a\0b\n", 4), 0, "", 0, 2},
        {"eol lf zero byte first fails", {"f", "Delimited", "\n"}, std::string("\0b\n", 3), 0, "", 0, 2},
        {"eol lf empty line", {"f", "Delimited", "\n"}, "\nx", '\n', "", 1, 2},
        {"delimited zero byte first fails", {"f", "Delimited", ","}, std::string("\0,b", 3), 0, "", 0},
        {"eol cr", {"f", "Delimited", "\n"}, "abc\rdef", '\n', "abc", 4, 3},
        {"eol quoted keeps line ends", {"f", "Delimited", "\n"}, "\"a\nb\"x\n", '\n', "a\nb", 7, 2},
        {"enclosure default tags", {"f", "Enclosure"}, "  [abc] more", ']', "abc", 7},
        {"enclosure end tag of two", {"f", "Enclosure", "]]"}, "[a]]b]]", ']', "a", 4},
        {"enclosure missing end fails", {"f", "Enclosure"}, "[abc", 0, "", 0},
        {"enclosure text too short fails", {"f", "Enclosure"}, "[", 0, "", 0},
        {"enclosure 300 characters before the tag", {"f", "Enclosure"}, std::string(300, 'x') + "[a]", 'x', "", 256},
        {"enclosure tag as the 256th character", {"f", "Enclosure"}, std::string(255, 'x') + "[a]", ']', "a", 258},
        {"enclosure with 256 characters before the tag",
         {"f", "Enclosure"},
         std::string(256, 'x') + "[a]",
         'x',
         "",
         256},
        {"enclosure zero byte before the tag fails", {"f", "Enclosure"}, std::string("x\0[a]", 5), 0, "", 0},
        {"enclosure partial tag first", {"f", "Enclosure", "]]"}, "[[a]]", ']', "[a", 5},
        {"enclosure tag first", {"f", "Enclosure"}, "[a]b", ']', "a", 3},
        {"enclosure tag second", {"f", "Enclosure"}, " [a]", ']', "a", 4},
        {"enclosure tag fourth", {"f", "Enclosure"}, "   [a] [b]", ']', "a", 6},
        {"enclosure empty text", {"f", "Enclosure"}, "[]", ']', "", 2},
        {"enclosure zero byte first fails", {"f", "Enclosure"}, std::string("\0[a]", 4), 0, "", 0},
        {"enclosure zero byte in the text fails", {"f", "Enclosure"}, std::string("[a\0]", 4), 0, "", 0},
        {"enclosure end tag cut off fails", {"f", "Enclosure"}, " [ab", 0, "", 0},
        // Fields longer than the blocks the searches read at once.
        {"delimited long field", {"f", "Delimited", ","}, std::string(40, 'a') + ",b", ',', std::string(40, 'a'), 41},
        {"delimited zero byte in a long field fails",
         {"f", "Delimited", ","},
         std::string(20, 'a') + '\0' + "aaaaaaaaaaaaaaaaaaa,b",
         0,
         "",
         0},
        {"delimited zero byte after a long field",
         {"f", "Delimited", ","},
         std::string(33, 'a') + ",\0",
         ',',
         std::string(33, 'a'),
         34},
        {"eol zero byte in a long line fails",
         {"f", "Delimited", "\n"},
         std::string(17, 'a') + '\0' + "\r\n",
         0,
         "",
         0},
        {"eol long crlf line with lone lfs",
         {"f", "Delimited", "\n"},
         std::string(18, 'a') + "\n" + std::string(18, 'b') + "\r\n",
         '\n',
         std::string(18, 'a') + "\n" + std::string(18, 'b'),
         39},
        {"enclosure zero byte in a long text fails",
         {"f", "Enclosure"},
         "[" + std::string(30, 'a') + '\0' + "]",
         0,
         "",
         0},
        {"enclosure long text", {"f", "Enclosure"}, "[" + std::string(30, 'a') + "] x", ']', std::string(30, 'a'), 32},
        {"enclosure long lead-in", {"f", "Enclosure"}, std::string(40, 'x') + "[a]", ']', "a", 43},
        {"enclosure zero byte in a long lead-in fails",
         {"f", "Enclosure"},
         std::string(20, 'x') + '\0' + "x[a]",
         0,
         "",
         0},
        {"enclosure zero byte as the 256th character",
         {"f", "Enclosure"},
         std::string(255, 'x') + '\0' + "[a]",
         0,
         "",
         0},
        {"fixed width 10 of 9 fails", {"f", "Fixed Width", "10"}, "123456789", 0, "", 0},
        {"fixed width 3", {"f", "Fixed Width", "3"}, "abcdef", 'd', "abc", 3},
        {"fixed width 0", {"f", "Fixed Width", "0"}, "abc", 'a', "", 0},
        {"fixed width negative never fits", {"f", "Fixed Width", "-1"}, std::string(100, 'a'), 0, "", 0},
        {"integer base 16", {"f", "Integer", "16"}, "1fz", 'z', "1f", 2},
        {"integer base 16 no number", {"f", "Integer", "16"}, "zz", 'z', "", 0},
        {"integer base 0 hex prefix", {"f", "Integer", "0"}, "0x1Ag", 'g', "0x1A", 4},
        {"integer base 0 octal", {"f", "Integer", "0"}, "0789", '8', "07", 2},
        {"integer sign and blanks", {"f", "Integer", "10"}, "  -42 x", ' ', "  -42", 5},
        {"integer base 1 reads nothing", {"f", "Integer", "1"}, "111 ", '1', "", 0},
        {"integer base 37 reads nothing", {"f", "Integer", "37"}, "zz ", 'z', "", 0},
        {"integer base 36", {"f", "Integer", "36"}, "zz ", ' ', "zz", 2},
        {"integer to the end answers 0", {"f", "Integer", "10"}, "42", 0, "42", 2},
        {"real with exponent", {"f", "Real"}, "-1.5e3,", ',', "-1.5e3", 6},
        {"real dangling exponent", {"f", "Real"}, "2.e+x", 'e', "2.", 2},
        {"real no number", {"f", "Real"}, ".x", '.', "", 0},
        {"date iso",
         {"f", "Date/Time", "%Y-%m-%d %H:%M:%S"},
         "2024-03-05 10:11:12 rest",
         ' ',
         "2024-03-05 10:11:12",
         19},
        {"date reformatted", {"f", "Date/Time", "%Y-%m-%d", false, "%d/%m/%Y"}, "2024-03-05|", '|', "05/03/2024", 10},
        {"date cut short answers 0", {"f", "Date/Time", "%Y-%m-%d %H"}, "2024-03-05 ", 0, "", 0},
        {"regex field", {"f", "Regular Expression", "[0-9]+"}, "ab123cd", 'c', "123", 5},
        {"regex with output format",
         {"f", "Regular Expression", "(\\w+)=(\\w+)", false, "$2:$1"},
         "k=v;",
         ';',
         "v:k",
         3},
        {"regex no match keeps the cursor", {"f", "Regular Expression", "[0-9]+"}, "abc", 'a', "", 0},
        {"regex cut by the end answers 0", {"f", "Regular Expression", "abc"}, "xab", 0, "ab", 3},
    };
    for (const ParseCase& c : cases) {
        // A new parser for each case, as the settings are fixed when it is built.
        SingleParser single(c.field, c.lineEndings);
        const char* cursor = c.text.data();
        // Filled beforehand so that a parser which leaves out untouched is caught where an empty
        // field is expected, as in ",z".
        std::string out = "stale";
        const char result = single.parser->Parse(cursor, c.text.size(), out);
        EXPECT_EQ(result, c.result) << c.label;
        // After a 0 the text and the cursor are not compared, so a case such as "integer to the
        // end answers 0" checks the answer alone.
        if (c.result != 0) {
            EXPECT_EQ(out, c.out) << c.label;
            EXPECT_EQ(static_cast<std::size_t>(cursor - c.text.data()), c.consumed) << c.label;
        }
        // Skip moves the same way.
        const char* skipped = c.text.data();
        // The same parser object runs a second time from a second cursor, so this also shows that
        // Parse left nothing behind that changes the next run.
        EXPECT_EQ(single.parser->Skip(skipped, c.text.size()), c.result) << c.label;
        if (c.result != 0) {
            // Compares with where Parse stopped, not with c.consumed, so the two ways through a
            // parser are tied to each other directly.
            EXPECT_EQ(skipped, cursor) << c.label;
        }
    }
}

TEST(FieldParsers, NoParserReadsPastTheBytesItIsGiven)
{
    // The text goes on after the bytes given; every parser must stop where they end.
    const std::vector<Field> fields = {
        {"d", "Delimited", ","},  {"e", "Delimited", "\n"}, {"n", "Enclosure"}, {"w", "Fixed Width", "5"},
        {"t", "Date/Time", "%Y"}, {"i", "Integer", "10"},   {"r", "Real"},      {"x", "Regular Expression", "a+"},
    };
    // The bytes that would satisfy the parsers lie just beyond the largest n: the fifth byte for
    // the fixed width, then the "[", the digits, the comma and the line end. A parser that ignored
    // the size would find them and move its cursor too far.
    const std::string text = "\"aaaa[12345,\r\n]";
    for (const Field& f : fields) {
        SingleParser single(f, 1);
        // From no bytes at all up to four, one fewer than the fixed width of 5 needs.
        for (std::size_t n = 0; n <= 4; ++n) {
            const char* cursor = text.data();
            std::string out;
            // The date parser throws on text that does not fit its format instead of answering 0,
            // and the quote at the start is no year.
            try {
                single.parser->Parse(cursor, n, out);
            } catch (const strsystime_error&) {
                continue; // not a year: no cursor to check
            }
            // A cursor moved back before the text fails too, because the negative distance becomes
            // a huge number in the cast.
            EXPECT_LE(static_cast<std::size_t>(cursor - text.data()), n) << f.name << " over " << n;
        }
    }
}

TEST(FieldParsers, ADateThatDoesNotMatchThrowsWithItsText)
{
    // The empty second argument means no output format, so nothing but the reading of the hour is
    // at work here.
    DateTimeParser parser("%H:%M", "");
    const std::string text = "xx:10 message";
    const char* cursor = text.data();
    std::string out;
    try {
        parser.Parse(cursor, text.size(), out);
        // Reached only when Parse returns normally; without it a parser that stopped throwing
        // would pass this test unnoticed.
        FAIL() << "no error";
    } catch (const strsystime_error& e) {
        EXPECT_STREQ(e.what(), "expected numeric hour in 24-hour format (00 - 23)");
        // The error carries the input as well as the reason, so a message about a bad line can
        // show the bytes that did not fit.
        EXPECT_NE(e.HexDump().find("xx:10"), std::string::npos);
    }
}

TEST(FieldParsers, ABacktrackingExpressionOverLongTextEndsAsNoMatch)
{
    // The nested repeats can share out a run of 'a' in exponentially many ways, and without a 'b'
    // in the text the engine would try them all. No exception is caught here, so Parse itself has
    // to turn the engine's giving up into a plain no match.
    RegExParser parser("(a*)*b", "");
    const std::string text(1 << 20, 'a');
    const char* cursor = text.data();
    std::string out;
    // No match (the complexity limit) leaves the cursor where it was.
    EXPECT_EQ(parser.Parse(cursor, text.size(), out), 'a');
    EXPECT_EQ(cursor, text.data());
    EXPECT_EQ(out, "");
}

// lastColumn is the last column wanted, counted without the excluded fields, or -1 for all of
// them. columns still has a place for each field that is not excluded, empty where nothing was
// read.
struct ChainCase {
    const char* label;
    std::vector<Field> fields;
    std::string text;
    int lastColumn;
    bool result;
    std::vector<std::string> columns;
};

TEST(ParserChain, ColumnsOfExcludedDisabledAndRequestedFields)
{
    // In "column 1 behind an excluded field" the columns are b and c, so column 1 is c and "3"
    // must be read; counting fields instead would stop at b. In "request stops the walk" the third
    // field is not run, so its missing line end is no failure. A disabled field takes no text:
    // after "1," the bogus b leaves "3" for c.
    const std::vector<ChainCase> cases = {
        {"three delimited",
         {{"a", "Delimited", ","}, {"b", "Delimited", ","}, {"c", "Delimited", "\n"}},
         "1,2,3\n",
         -1,
         true,
         {"1", "2", "3"}},
        {"excluded field makes no column",
         {{"a", "Delimited", ",", true}, {"b", "Delimited", ","}, {"c", "Delimited", "\n"}},
         "1,2,3\n",
         -1,
         true,
         {"2", "3"}},
        {"column 1 behind an excluded field",
         {{"a", "Delimited", ",", true}, {"b", "Delimited", ","}, {"c", "Delimited", "\n"}},
         "1,2,3\n",
         1,
         true,
         {"2", "3"}},
        {"request stops the walk",
         {{"a", "Delimited", ","}, {"b", "Delimited", ","}, {"c", "Delimited", "\n"}},
         "1,2,no line end",
         1,
         true,
         {"1", "2", ""}},
        {"unknown method is a disabled column",
         {{"a", "Delimited", ","}, {"b", "Bogus"}, {"c", "Delimited", "\n"}},
         "1,3\n",
         -1,
         true,
         {"1", "", "3"}},
        {"expression that does not compile is disabled",
         {{"a", "Regular Expression", "("}, {"b", "Delimited", "\n"}},
         "xyz\n",
         -1,
         true,
         {"", "xyz"}},
        {"methods compare exactly",
         {{"a", "delimited", ","}, {"b", "Delimited", "\n"}},
         "1,2\n",
         -1,
         true,
         {"", "1,2"}},
        {"all excluded", {{"a", "Delimited", ",", true}}, "1,2\n", -1, true, {}},
        {"a field that does not fit keeps what was read",
         {{"a", "Delimited", ","}, {"b", "Fixed Width", "9"}},
         "1,short",
         -1,
         false,
         {"1", ""}},
    };
    for (const ChainCase& c : cases) {
        TextLogProfile profile = MakeProfile(c.fields, 2);
        // Made anew for each case, because AddField adds to the fields already there. Their order
        // is the order of parsing and of the columns.
        ParserChain chain;
        for (const auto& field : profile.fields)
            chain.AddField(field, profile.textLineEndings);
        // ParseLine has to replace old contents, not add to them; "all excluded" expects an empty
        // list from this.
        std::vector<std::string> columns = {"stale"};
        SYSTEMTIME time{};
        EXPECT_EQ(chain.ParseLine(c.text.data(), c.text.size(), c.lastColumn, columns, -1, time), c.result) << c.label;
        EXPECT_EQ(columns, c.columns) << c.label;
    }
}

TEST(ParserChain, TheTimeFieldSetsTheTimeAndSkipAllMeasuresTheEntry)
{
    // The date takes 19 bytes and the enclosure the 7 of " [INFO]", lead-in blank included. The
    // message therefore starts with the blank after the bracket and ends with the line feed at
    // byte 35, where "next" begins.
    TextLogProfile profile = MakeProfile(
        {{"Time", "Date/Time", "%Y-%m-%d %H:%M:%S"}, {"Level", "Enclosure"}, {"Message", "Delimited", "\n"}}, 2);
    ParserChain chain;
    for (const auto& field : profile.fields)
        chain.AddField(field, profile.textLineEndings);
    const std::string text = "2024-03-05 10:11:12 [INFO] started\nnext";
    std::vector<std::string> columns;
    SYSTEMTIME time{};
    // The 0 before time picks the first field as the source of the time. An assert, since the
    // checks below read what this call fills in.
    ASSERT_TRUE(chain.ParseLine(text.data(), text.size(), -1, columns, 0, time));
    EXPECT_EQ(columns, (std::vector<std::string>{"2024-03-05 10:11:12", "INFO", " started"}));
    EXPECT_EQ(time.wYear, 2024);
    EXPECT_EQ(time.wSecond, 12);

    const char* cursor = text.data();
    // Walks the same fields without giving any columns, which is enough to find where the next
    // entry starts.
    ASSERT_TRUE(chain.SkipAll(cursor, text.size()));
    EXPECT_EQ(std::string(cursor), "next");
    // Without the line end the entry is not whole.
    cursor = text.data();
    // Twenty bytes hold the date and one blank, so the walk already fails at the enclosure.
    EXPECT_FALSE(chain.SkipAll(cursor, 20));
}
