// Reading the pages the HTML control shows into their text and styles.

#include "core/htmlreader/HtmlReader.h"
#include "helpers/WhatwgUtf8.h"
#include "view/html/MsgHtmlFormatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace {

using htmlreader::NoColour;
using htmlreader::Page;
using htmlreader::ReadPage;
using htmlreader::TextStyle;

std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "?";
    }
    return out;
}

const TextStyle& StyleOf(const Page& page, const std::wstring& what)
{
    const std::size_t at = page.text.find(what);
    EXPECT_NE(at, std::wstring::npos) << Utf8(what);
    return page.styles[static_cast<std::size_t>(page.StyleAt(at == std::wstring::npos ? 0 : at))];
}

// The message page shows the message as written: carriage returns dropped, a tab as two
// blanks, text between two backspaces bold without them, and the page's colours by class.
TEST(HtmlReader, MessagePageShowsTheMessageWithItsClassColours)
{
    const struct {
        std::string message;
        std::wstring shown;
    } cases[] = {
        {"", L""},
        {"plain words", L"plain words"},
        {"a <b> & c", L"a <b> & c"},
        {"line one\r\nline two\n", L"line one\nline two"},
        {"col\tnext", L"col  next"},
        {"say \bbold\b now", L"say bold now"},
        // The operator class takes the ampersand apart from its name, as a browser shows it.
        {"entity &amp; shown as written", L"entity &amp; shown as written"},
        {"caf\xC3\xA9 \xE2\x82\xAC", L"caf\u00e9 \u20ac"},
    };
    for (const auto& c : cases) {
        const Page page = ReadPage("\xEF\xBB\xBF" + MsgHtmlFormatter::Instance().Format(c.message));
        EXPECT_EQ(page.text, c.shown) << c.message;
        EXPECT_TRUE(page.Wraps(0)) << c.message;
    }

    const Page page = ReadPage(MsgHtmlFormatter::Instance().Format(
        "id {6F9619FF-8B86-D011-B42D-00C04FC964FF} from 10.1.2.3 took 42 ms on Monday: \"quoted\" "
        "see http://example.com/x."));
    EXPECT_EQ(page.background, 0xFFFFFFu);
    EXPECT_EQ(StyleOf(page, L"6F9619FF-8B86").colour, 0xFF4F01u);
    EXPECT_EQ(StyleOf(page, L"10.1.2.3").colour, 0xCC252Cu);
    EXPECT_EQ(StyleOf(page, L"42 ms").colour, 0x800080u);
    EXPECT_EQ(StyleOf(page, L"Monday").colour, 0x0000FFu);
    EXPECT_EQ(StyleOf(page, L"\"quoted\"").colour, 0x008080u);
    EXPECT_EQ(StyleOf(page, L"{").colour, 0x0000FFu);
    EXPECT_EQ(StyleOf(page, L"id ").colour, NoColour);
    const TextStyle& link = StyleOf(page, L"http://example.com/x");
    EXPECT_TRUE(link.underline);
    EXPECT_EQ(link.colour, 0x0000FFu);
    ASSERT_GE(link.link, 0);
    EXPECT_EQ(page.links[static_cast<std::size_t>(link.link)], "http://example.com/x");
    EXPECT_TRUE(StyleOf(page, L"id ").monospace);
}

TEST(HtmlReader, PreformattedBlocksWrapOnlyWhenTheirStyleSaysSo)
{
    const struct {
        std::string page;
        bool wraps;
    } cases[] = {
        {"<pre>\nlong line</pre>", false},
        {"<pre style='word-wrap:break-word;'>\nlong line</pre>", true},
        {"<pre style=\"overflow-wrap: anywhere\">long line</pre>", true},
        {"<div style='white-space:pre-wrap'>long line</div>", true},
        {"<p>long line</p>", true},
        {"<style>pre{white-space:pre-wrap}</style><pre>long line</pre>", true},
        // The empty lines that end a page are not shown, nor is the block that holds only them.
        {"<pre>long line\n\n</pre><xmp>\n\n\n", false},
    };
    for (const auto& c : cases) {
        const Page page = ReadPage(c.page);
        EXPECT_EQ(page.text, L"long line") << c.page;
        EXPECT_EQ(page.Wraps(0), c.wraps) << c.page;
        for (const auto& [first, last] : page.noWrap)
            EXPECT_TRUE(first < last && last <= page.text.size()) << c.page;
    }
}

TEST(HtmlReader, TextOutsidePreformattedBlocksFlowsAndBlocksStartLines)
{
    const struct {
        std::string page;
        std::wstring shown;
    } cases[] = {
        {"<html><head><title>hidden</title><script>var x = '<b>';</script></head>"
         "<body>  one \n two<p>three</p>four<br>five</body></html>",
         L"one two\nthree\nfour\nfive"},
        {"<b>bold</b><unknown attr=1>kept</unknown> a < b <!-- gone --> &lt;&#65;&#x42;&nbsp;&bogus; &",
         L"boldkept a < b <AB\u00a0&bogus; &"},
        {"<pre>\n\tx\ty\r\nz</pre>", L"        x       y\nz"},
        // Tab stops count the columns of the line's earlier pieces.
        {"<pre>ab<span>c\td</span>\n<b>x</b>\ty</pre>", L"abc     d\nx       y"},
        {"x &ampxxxxxxxxxxxxxxxxxx; y", L"x &ampxxxxxxxxxxxxxxxxxx; y"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", L"a b\nc"},
        {"<body><pre>unclosed <span class='x'>text", L"unclosed text"},
        {"<a href='x' <b>", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadPage(c.page).text, c.shown) << c.page;
}

TEST(HtmlReader, StylesFromSheetsAttributesAndElements)
{
    const Page page = ReadPage(
        "<html><head><style type='text/css'>/* c */ .l {color:black; background-color:#eeeeee;}\n"
        " i.c {color:#008800;} .k, .o {color:#00f} .highlight{color:black;background-color:yellow}</style></head>"
        "<body text='#111111' link='#ff0000' bgcolor='#fafafa'><pre>"
        "<span class='l'>0001:</span><i class='c'>// note</i> <span class='k'>int</span> "
        "<b>strong</b> <u>under</u> <font color='green'>green</font> "
        "<span style='color: rgb(1, 2, 3); font-weight: bold'>inline</span> <a href='#here'>jump</a>\n"
        "<a name='gotoLineNbr'></a><span class='highlight'>marked</span> <span id='other'>o</span>"
        "</pre></body></html>");
    EXPECT_EQ(page.background, 0xFAFAFAu);
    EXPECT_EQ(page.textColour, 0x111111u);
    EXPECT_EQ(StyleOf(page, L"0001:").background, 0xEEEEEEu);
    EXPECT_EQ(StyleOf(page, L"// note").colour, 0x008800u);
    EXPECT_TRUE(StyleOf(page, L"// note").italic);
    EXPECT_EQ(StyleOf(page, L"int").colour, 0x0000FFu);
    EXPECT_TRUE(StyleOf(page, L"strong").bold);
    EXPECT_TRUE(StyleOf(page, L"under").underline);
    EXPECT_EQ(StyleOf(page, L"green").colour, 0x008000u);
    EXPECT_EQ(StyleOf(page, L"inline").colour, 0x010203u);
    EXPECT_TRUE(StyleOf(page, L"inline").bold);
    EXPECT_EQ(StyleOf(page, L"jump").colour, 0xFF0000u);
    EXPECT_EQ(StyleOf(page, L"marked").background, 0xFFFF00u);
    ASSERT_EQ(page.anchors.count("gotoLineNbr"), 1u);
    EXPECT_EQ(page.anchors.at("gotoLineNbr"), page.text.find(L"marked"));
    EXPECT_EQ(page.anchors.at("other"), page.text.find(L"o", page.text.find(L"marked")));
    EXPECT_EQ(page.anchors.count("here"), 0u);
}

TEST(HtmlReader, ColoursInTheirWrittenForms)
{
    const struct {
        const char* text;
        std::uint32_t colour;
    } cases[] = {
        {"#0000ff", 0x0000FF}, {"#ABC", 0xAABBCC},    {" Yellow ", 0xFFFF00}, {"rgb(255,0,16)", 0xFF0010},
        {"#12345", NoColour},  {"#gggggg", NoColour}, {"nocolour", NoColour}, {"", NoColour},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmlreader::ParseColour(c.text), c.colour) << c.text;
}

// Bytes that are not UTF-8 read as a browser reads a page marked UTF-8: one U+FFFD for each
// longest start of a well-formed sequence that breaks off (or a byte that starts none), and
// every other character kept, in the Message pane's page as in a page of any shape.
TEST(HtmlReader, BytesThatAreNotUtf8ReadAsABrowserReadsThem)
{
    const struct {
        std::string bytes;
        std::wstring shown;
    } cases[] = {
        {"User M\xFCller logged on.", L"User M\uFFFDller logged on."},
        {"caf\xE9 closed at 10:00", L"caf\uFFFD closed at 10:00"},
        {"caf\xE9", L"caf\uFFFD"},
        {"Hello world \xC3(x)", L"Hello world \uFFFD(x)"},
        // A surrogate, overlong forms, a value past U+10FFFF: no byte starts a sequence there.
        {"a\xED\xA0\x80z", L"a\uFFFD\uFFFD\uFFFDz"},
        {"a\xC0\x80z", L"a\uFFFD\uFFFDz"},
        {"a\xE0\x80\x80z", L"a\uFFFD\uFFFD\uFFFDz"},
        {"a\xF4\x90\x80\x80z", L"a\uFFFD\uFFFD\uFFFD\uFFFDz"},
        {"a\xF8\x88\x80\x80\x80z", L"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz"},
        {"\xFF\xFE\x80\xBF", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Cut short, at the end or before another character: one U+FFFD for what is there.
        {"a\xE2\x82", L"a\uFFFD"},
        {"a\xF0\x9F\x98", L"a\uFFFD"},
        {"\xE2\x82z \xF0\x9F\x98! \xF1\x80\xC3\xA9", L"\uFFFDz \uFFFD! \uFFFD\u00e9"},
        {"\xE2\x82\xE2\x82\xAC", L"\uFFFD\u20ac"},
        // The edges of what is well formed.
        {"\xC2\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBD \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
         L"\u0080 \uD7FF \uE000 \uFFFD \U00010000 \U0010FFFF"},
    };
    for (const auto& c : cases) {
        // The Message pane's page, behind its byte-order mark.
        const Page message = ReadPage("\xEF\xBB\xBF" + MsgHtmlFormatter::Instance().Format(c.bytes));
        EXPECT_EQ(message.text, c.shown) << c.bytes;
        EXPECT_EQ(whatwgutf8::Decode(c.bytes), c.shown) << c.bytes;
        // Flowing text, split by markup.
        EXPECT_EQ(ReadPage("<p><b>" + c.bytes + "</b></p>").text, c.shown) << c.bytes;
    }

    // Character references still read, beside broken bytes too (the message page shows them as
    // written: its operator spans take the '&' apart from the name).
    EXPECT_EQ(ReadPage("<p>\xE9&#233;&#x1F600;\xE2\x82&amp;&#xD800;x</p>").text,
              L"\uFFFD\u00e9\U0001F600\uFFFD&\uFFFDx");

    // The whole page is read so, its attributes too.
    const Page page = ReadPage("<a href='x\xFFy' name='n\xC3'>\xC3</a>");
    ASSERT_EQ(page.links.size(), 1u);
    EXPECT_EQ(page.links[0], "x\xEF\xBF\xBDy");
    EXPECT_EQ(page.anchors.count("n\xEF\xBF\xBD"), 1u);

    // Bytes of every kind, against the decoder as the standard writes it.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k) {
            const unsigned pick = random() % 4;
            bytes += static_cast<char>(pick == 0   ? 'a' + random() % 3
                                       : pick == 1 ? 0x80 + random() % 0x40
                                                   : 0xC0 + random() % 0x40);
        }
        EXPECT_EQ(ReadPage("<pre>" + bytes + "</pre>").text, whatwgutf8::Decode(bytes)) << bytes;
    }
}

// A style sheet's rules reach the elements they name, in the order they have always taken:
// element rules, then each class the element names (its rules with or without the element's
// name, in sheet order), then the element's own style.
TEST(HtmlReader, SheetRulesApplyInTheirOrder)
{
    std::string manySelectors;
    for (int k = 0; k <= 1000; ++k)
        manySelectors += (k ? ",.s" : ".s") + std::to_string(k);
    const struct {
        std::string sheet;
        std::string element;
        std::uint32_t colour;
        bool bold;
    } cases[] = {
        {".a{color:red} i{color:blue}", "<i class='a'>", 0xFF0000, false},
        {".a{color:red} .b{color:blue;font-weight:bold}", "<i class='a b'>", 0x0000FF, true},
        {".a{color:red} .a{color:blue}", "<i class='a'>", 0x0000FF, false},
        {".a{color:red;color:nonsense}", "<i class='a'>", 0xFF0000, false},
        {".a{color:red} i.a{color:green} .a{font-weight:bold}", "<i class='a'>", 0x008000, true},
        {"i.a{color:green} .a{color:blue;font-weight:bold}", "<b class='a'>", 0x0000FF, true},
        {".a{color:red}", "<i class='a' style='color:blue'>", 0x0000FF, false},
        {".A{color:red} I.a{color:blue}", "<i class='a'>", 0x0000FF, false},
        {manySelectors + "{color:red;font-weight:bold}", "<i class='s1000'>", 0xFF0000, true},
        {".x,p,.y{color:red} .z p{color:blue}", "<p class='y'>", 0xFF0000, false},
    };
    for (const auto& c : cases) {
        const Page page = ReadPage("<style>" + c.sheet + "</style>" + c.element + "text");
        EXPECT_EQ(StyleOf(page, L"text").colour, c.colour) << c.sheet << c.element;
        EXPECT_EQ(StyleOf(page, L"text").bold, c.bold) << c.sheet << c.element;
    }

    // Wrapping and fixed pitch as the declarations leave them.
    const struct {
        std::string page;
        bool wraps;
        bool monospace;
    } blocks[] = {
        {"<style>.w{word-wrap:break-word}</style><pre class='w'>text</pre>", true, true},
        {"<style>.w{word-wrap:break-word} .n{white-space:nowrap}</style><pre class='w n'>text</pre>", false, true},
        {"<style>.w{word-wrap:break-word;white-space:pre}</style><div class='w'>text</div>", false, false},
        {"<style>.w{white-space:pre;word-wrap:break-word}</style><div class='w'>text</div>", true, false},
        {"<style>pre{font-family:serif}</style><pre>text</pre>", false, false},
        {"<style>pre{font-family:serif;white-space:pre-wrap}</style><pre>text</pre>", true, true},
    };
    for (const auto& b : blocks) {
        const Page page = ReadPage(b.page);
        EXPECT_EQ(page.Wraps(0), b.wraps) << b.page;
        EXPECT_EQ(StyleOf(page, L"text").monospace, b.monospace) << b.page;
    }
}

std::string Repeat(std::string_view piece, int times)
{
    std::string out;
    for (int k = 0; k < times; ++k)
        out += piece;
    return out;
}

// The reader's work, in its own count of steps (bytes looked at, style look-ups, steps over
// the open elements), grows in proportion to the page whatever its shape: these shapes once
// took time that grew with the square of the page.
TEST(HtmlReader, EveryShapeOfPageReadsInStepsInProportionToItsSize)
{
    const struct {
        const char* shape;
        std::string (*page)(int n);
    } shapes[] = {
        {"end tags that close nothing under many open elements",
         [](int n) { return Repeat("<u>", n) + Repeat("</b>", n); }},
        {"many rules and many elements",
         [](int n) { return "<style>" + Repeat(".a{}", n) + "</style><pre>" + Repeat("<i>x</i>", n); }},
        {"a list of many selectors over many declarations",
         [](int n) {
             std::string page = "<style>";
             for (int k = 0; k < n; ++k)
                 page += (k ? ",.s" : ".s") + std::to_string(k);
             return page + "{" + Repeat("color:red;", n) + "}</style><i class='s1'>x</i>";
         }},
        {"an element of many classes under many rules of its class",
         [](int n) { return "<style>" + Repeat(".a{color:red}", n) + "</style><i class='" + Repeat("a ", n) + "'>x"; }},
        {"an element of many classes, each with a rule",
         [](int n) {
             std::string sheet, classes;
             for (int k = 0; k < n; ++k) {
                 sheet += ".c" + std::to_string(k) + "{color:red}";
                 classes += "c" + std::to_string(k) + " ";
             }
             return "<style>" + sheet + "</style><i class='" + classes + "'>x";
         }},
    };
    for (const auto& s : shapes) {
        const std::string small = s.page(1000);
        const std::string large = s.page(2000);
        std::uint64_t smallSteps = 0;
        std::uint64_t largeSteps = 0;
        ReadPage(small, smallSteps);
        ReadPage(large, largeSteps);
        EXPECT_GT(smallSteps, small.size()) << s.shape;
        EXPECT_LE(static_cast<double>(largeSteps), 2.2 * static_cast<double>(smallSteps)) << s.shape;
        EXPECT_LE(largeSteps, htmlreader::StepsPerByte * (large.size() + 1)) << s.shape;
    }
}

} // namespace
