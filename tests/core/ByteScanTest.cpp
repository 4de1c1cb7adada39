// The block-wise byte search against a byte-by-byte one, and the escapes with their special
// bytes at every position across the sixteen-byte blocks, through the stream writers and
// through the templates the selection writers use.

#include "core/ByteScan.h"
#include "core/Escapes.h"
#include "core/Formatting.h"

#include "helpers/TokenText.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

// Holds a reference to the string, so the string must outlive the returned sink. Appending lets an
// escape hand over its output in as many pieces as it likes.
auto Append(std::string& out)
{
    return [&out](std::string_view piece) { out.append(piece); };
}

// The reference for `FindAny<true, '<', '&', '\n'>`: its stop set has to match those template
// arguments plus the bytes from 0x80 on. Finding nothing gives the text's size, as does starting
// at the end.
std::size_t NaiveFind(const std::string& text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        // Where plain char is signed, '\x80' is negative and the comparison with 0x80 would never
        // hold.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '<' || c == '&' || c == '\n' || c >= 0x80)
            return i;
    }
    return text.size();
}

} // namespace

TEST(ByteScan, FindsTheSameByteAsAByteByByteSearch)
{
    // A fixed seed, with `%` instead of a library distribution, gives the same texts on every run,
    // so a failure can be repeated.
    std::mt19937 random(7);
    // The explicit length of 14 keeps the final NUL, which a plain C string would lose. NUL is not
    // a stop byte, so the search has to pass over it.
    const std::string alphabet = std::string("abc xyz<&\n\x80\xC3\xFF\0", 14);
    for (int round = 0; round < 2000; ++round) {
        // Lengths 0 to 69 cover the empty text, texts shorter than one block, and up to four whole
        // blocks with a tail.
        std::string text(random() % 70, 'a');
        // With 0 the text stays all 'a' and the search must run to the end; with 3 about three
        // bytes in forty are redrawn, some of them as ordinary letters.
        const int specials = static_cast<int>(random() % 4);
        for (char& c : text) {
            if (static_cast<int>(random() % 40) < specials)
                c = alphabet[random() % alphabet.size()];
        }
        for (std::size_t from = 0; from <= text.size(); from += 1 + random() % 9) {
            // The inner parentheses keep the macro from splitting its arguments at the template's
            // commas.
            EXPECT_EQ((bytescan::FindAny<true, '<', '&', '\n'>(text, from)), NaiveFind(text, from)) << text;
        }
    }
}

// A byte from 0x80 on at every position of texts of every length around the block sizes,
// looked for from every starting position.
TEST(ByteScan, FindHighByteFindsTheFirstFromWhereItStarts)
{
    for (std::size_t size = 0; size < 50; ++size) {
        std::string text(size, 'a');
        for (std::size_t from = 0; from <= size; ++from)
            ASSERT_EQ(bytescan::FindHighByte(text, from), size) << size << " " << from;
        for (std::size_t at = 0; at < size; ++at) {
            text[at] = '\x80';
            // A second high byte close behind the first shows that a start past the first is
            // honoured, also within the same block.
            if (at + 3 < size)
                text[at + 3] = '\xFF';
            for (std::size_t from = 0; from <= size; ++from) {
                // For size 20 and at 14 the high bytes are at 14 and 17, on either side of a block
                // boundary: starts 0 to 14 give 14, 15 to 17 give 17, and 18 to 20 give 20.
                const std::size_t expected = from <= at ? at : from <= at + 3 && at + 3 < size ? at + 3 : size;
                ASSERT_EQ(bytescan::FindHighByte(text, from), expected) << size << " " << at << " " << from;
            }
            // Clears both marks before the next position. 0x7F is the largest byte that must not
            // be found, so the later rounds also test the limit itself.
            text.assign(size, '\x7F');
        }
    }
}

TEST(ByteScan, EscapingWritersReplaceASpecialByteAtEveryPosition)
{
    // What each format writes for the special byte: nullptr means it stays as it is, an empty
    // string means it is dropped.
    struct Case {
        char special;
        const char* xml;
        const char* csvC;
        const char* csvQuoted;
    };
    const Case cases[] = {
        {'&', "&amp;", nullptr, nullptr}, {'<', "&lt;", nullptr, nullptr},    {'>', "&gt;", nullptr, nullptr},
        {'"', "&quot;", "\\\"", "\"\""},  {'\'', "&apos;", nullptr, nullptr}, {'\n', "&#10;", "\\n", nullptr},
        {'\r', "", "\\r", nullptr},       {'\\', nullptr, "\\\\", nullptr},   {',', nullptr, ",", nullptr},
        {'[', nullptr, nullptr, nullptr},
    };
    // 49 characters, none of them special, so the inserted byte is the one thing to escape and
    // passes through three whole blocks and the tail.
    const std::string clean = "The quick brown fox jumps over the lazy dog again";
    for (const Case& c : cases) {
        for (std::size_t at = 0; at <= clean.size(); ++at) {
            const std::string text = clean.substr(0, at) + c.special + clean.substr(at);
            const std::string before = clean.substr(0, at);
            const std::string after = clean.substr(at);
            const auto as = [&](const char* replacement) {
                return before + (replacement ? replacement : std::string(1, c.special)) + after;
            };
            std::ostringstream xmlStream;
            WriteXmlEscaped(xmlStream, text);
            std::string xml;
            escapes::Xml(text, Append(xml));
            EXPECT_EQ(xmlStream.str(), as(c.xml)) << at;
            EXPECT_EQ(xml, as(c.xml)) << at;

            // The bytes that make a CSV field need quotes. A backslash is not among them.
            const bool quoted = c.special == '"' || c.special == ',' || c.special == '\n' || c.special == '\r';
            std::ostringstream cStream;
            WriteCsvCStyle(cStream, text.c_str());
            std::string cStyle;
            escapes::CsvCStyle(text, Append(cStyle));
            // Without quotes nothing is escaped: a lone backslash stays single, although its table
            // entry doubles it.
            const std::string expectedC = quoted ? "\"" + as(c.csvC) + "\"" : text;
            EXPECT_EQ(cStream.str(), expectedC) << at;
            EXPECT_EQ(cStyle, expectedC) << at;

            std::ostringstream quotedStream;
            WriteCsvQuoted(quotedStream, text.c_str());
            std::string field;
            escapes::CsvField(text, Append(field));
            EXPECT_EQ(quotedStream.str(), "\"" + as(c.csvQuoted) + "\"") << at;
            // `WriteCsvQuoted` puts quotes round every text here, while `CsvField` returns the
            // text untouched unless a byte calls for them.
            EXPECT_EQ(field, quoted ? quotedStream.str() : text) << at;
        }
    }
    // "[" becomes an entity only where it starts "[CDATA[".
    std::string xml;
    // Sixteen characters come first, so the first "[" opens the second block. The carriage return
    // inside the second marker is dropped and must not hide it; the unfinished "[CDAT" at the end
    // stays.
    escapes::Xml("0123456789abcdef[CDATA[x] [CD\rATA[ [CDAT", Append(xml));
    EXPECT_EQ(xml, "0123456789abcdef&#91;CDATA[x] &#91;CDATA[ [CDAT");
}

TEST(ByteScan, EscapesOfRandomTextsAreTheirPartsEscapesJoined)
{
    using testhelpers::EscapeToken;
    // The escapes are templates over their sink and cannot be passed by name, so callers wrap them
    // in a generic lambda.
    const auto escaped = [](auto escape, const std::string& text) {
        std::string out;
        escape(text, [&out](std::string_view piece) { out.append(piece); });
        return out;
    };
    std::mt19937 random(11);
    // "[" is left out: whether it is replaced depends on what follows.
    const std::vector<EscapeToken> xml = {{"&", "&amp;"},  {"<", "&lt;"},   {">", "&gt;"}, {"\"", "&quot;"},
                                          {"'", "&apos;"}, {"\n", "&#10;"}, {"\r", ""},    {"\xC3\xA9", "\xC3\xA9"},
                                          {"\\", "\\"}};
    // Joining works only if a token's escape does not depend on its neighbours. The comma maps to
    // itself but brings on the quotes.
    const std::vector<EscapeToken> cStyle = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"},
                                             {"\r", "\\r"},  {",", ","},     {"\t", "\t"}};
    const std::vector<EscapeToken> quoted = {{"\"", "\"\""}, {",", ","}, {"\n", "\n"}, {"\r", "\r"}, {"'", "'"}};
    const std::vector<EscapeToken> html = {{"<", "&lt;"}, {">", "&gt;"}, {"\n", "</br>"},
                                           {"\r", ""},    {"&", "&"},    {"\"", "\""}};
    const std::vector<EscapeToken> rtf = {{"\\", "\\\\"},   {"{", "\\{"}, {"}", "\\}"},
                                          {"\n", "\\par "}, {"\r", ""},   {"\xC3\xA9", "\xC3\xA9"}};
    for (int round = 0; round < 3000; ++round) {
        const auto [x, xEscaped] = testhelpers::RandomTokenText(random, xml, 12);
        EXPECT_EQ(escaped([](std::string_view t, auto out) { escapes::Xml(t, out); }, x), xEscaped);

        const auto [c, cEscaped] = testhelpers::RandomTokenText(random, cStyle, 12);
        // The escaped form counts only inside quotes: a\b stays as it is, while a\b, becomes
        // "a\\b,".
        const bool cQuoted = c.find_first_of("\",\r\n") != std::string::npos;
        EXPECT_EQ(escaped([](std::string_view t, auto out) { escapes::CsvCStyle(t, out); }, c),
                  cQuoted ? "\"" + cEscaped + "\"" : c);

        const auto [q, qEscaped] = testhelpers::RandomTokenText(random, quoted, 12);
        const bool qQuoted = q.find_first_of("\",\r\n") != std::string::npos;
        EXPECT_EQ(escaped([](std::string_view t, auto out) { escapes::CsvField(t, out); }, q),
                  qQuoted ? "\"" + qEscaped + "\"" : q);

        const auto [h, hEscaped] = testhelpers::RandomTokenText(random, html, 12);
        std::ostringstream htmlStream;
        WriteHtmlEscaped(htmlStream, h.c_str());
        EXPECT_EQ(htmlStream.str(), hEscaped);

        const auto [r, rEscaped] = testhelpers::RandomTokenText(random, rtf, 12);
        std::ostringstream rtfStream;
        WriteRtfEscaped(rtfStream, r.c_str());
        EXPECT_EQ(rtfStream.str(), rEscaped);
    }
}
