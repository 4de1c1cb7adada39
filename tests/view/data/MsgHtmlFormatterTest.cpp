#include "view/html/MsgHtmlFormatter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Head = "<html>\n<head><style type='text/css'>.u{color:#ff4f01;}.i{color:#cc252c;}"
                         ".m{color:#bb8c32;}.n{color:#800080;}.s{color:#008080;}.k{color:#0000ff;}"
                         ".p{color:#0000ff;}.h{color:black;background-color:yellow;}</style></head>\n"
                         "<body link='#0000ff' vlink='#0000ff' bgcolor='#ffffff'>"
                         "<pre style='word-wrap:break-word;'>\n";
const std::string Tail = "\n</pre></body>\n";

std::string Body(const std::string& text)
{
    const std::string page = MsgHtmlFormatter().Format(text);
    EXPECT_EQ(page.substr(0, Head.size()), Head);
    EXPECT_EQ(page.substr(page.size() - Tail.size()), Tail);
    return page.substr(Head.size(), page.size() - Head.size() - Tail.size());
}

struct Case {
    const char* text;
    const char* body;
};

TEST(MsgHtmlFormatter, HighlightClassesAndEscaping)
{
    const Case cases[] = {
        {"", ""},
        {"a < b > c", "a <span class='p'>&lt;</span> b <span class='p'>&gt;</span> c"},
        {"see http://x.org/a.", "see <a href='http://x.org/a'><u>http://x.org/a</u></a><span class='p'>.</span>"},
        {"HTTP://X", "HTTP<span class='p'>://</span>X"},
        {"{01234567-89ab-cdef-0123-456789abcdef}",
         "<span class='p'>{</span><span class='u'>01234567-89ab-cdef-0123-456789abcdef</span><span "
         "class='p'>}</span>"},
        {"to 10.0.0.1", "to <span class='i'>10.0.0.1</span>"},
        {"fe80:0:0:0:0:0:0:1", "<span class='i'>fe80:0:0:0:0:0:0:1</span>"},
        {"00:1a:2b:3c:4d:5e", "<span class='m'>00:1a:2b:3c:4d:5e</span>"},
        {"cafe DeadBeef", "<span class='n'>cafe</span> <span class='n'>DeadBeef</span>"},
        {"x = 42", "x <span class='p'>=</span> <span class='n'>42</span>"},
        {"0x1F 2.5e3", "<span class='n'>0x1F</span> <span class='n'>2.5e3</span>"},
        {"May may December", "<span class='k'>May</span> may <span class='k'>December</span>"},
        {"say \"hi there\"", "say <span class='s'>\"hi there\"</span>"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\tb", "a  b"},
        {"in \bdir/sub\b now", "in <b>dir/sub</b> now"},
        // A quote in a link stays text in the link but never ends the href attribute.
        {"http://x/'onmouseover='alert(1)",
         "<a href='http://x/&#39;onmouseover=&#39;alert(1'><u>http://x/'onmouseover='alert(1</u></a><span "
         "class='p'>)</span>"},
        {"http://x/\"y", "<a href='http://x/&quot;y'><u>http://x/\"y</u></a>"},
        // Text that is not UTF-8 passes byte for byte.
        {"\xff\xfe", "\xff\xfe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Body(c.text), c.body) << "text: " << c.text;
}

TEST(MsgHtmlFormatter, ApostropheStringsAtTheEndsOfTheTextAndInsideWords)
{
    // A string in apostrophes has no word character right before or after it; the text's
    // start and end count as places without one.
    const Case cases[] = {
        {"'b'", "<span class='s'>'b'</span>"},
        {"a 'b'", "a <span class='s'>'b'</span>"},
        {"'b' a", "<span class='s'>'b'</span> a"},
        {"'&amp;'", "<span class='s'>'&amp;'</span>"},
        {"'two words' and 'more'", "<span class='s'>'two words'</span> and <span class='s'>'more'</span>"},
        {"first\n'second'\n'third'", "first\n<span class='s'>'second'</span>\n<span class='s'>'third'</span>"},
        {"('x')", "<span class='p'>(</span><span class='s'>'x'</span><span class='p'>)</span>"},
        {"''", "<span class='s'>''</span>"},
        // Next to a word character: no string.
        {"it's Bob's", "it's Bob's"},
        {"x'b'y", "x'b'y"},
        {"'b'c", "'b'c"},
        {"c'b'", "c'b'"},
        // The character before a search's start counts: the number's digit is a word character.
        {"5'b'", "<span class='n'>5</span>'b'"},
        // A line feed ends the string's chance.
        {"'a\nb'", "'a\nb'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Body(c.text), c.body) << "text: " << c.text;
}

TEST(MsgHtmlFormatter, NoQuoteEndsAnAttributeWhateverTheLogSays)
{
    const std::string text = "mailto:a'b\"c sip:'x' tel:\"'\" file://'/'onload='x'";
    const std::string page = MsgHtmlFormatter().Format(text);
    std::size_t at = 0;
    int links = 0;
    while ((at = page.find("<a href='", at)) != std::string::npos) {
        at += 9;
        const std::size_t end = page.find('\'', at);
        ASSERT_NE(end, std::string::npos);
        const std::string value = page.substr(at, end - at);
        EXPECT_EQ(value.find('"'), std::string::npos) << value;
        EXPECT_EQ(page.compare(end, 4, "'><u"), 0) << page.substr(end, 20);
        ++links;
    }
    EXPECT_EQ(links, 3); // "tel:" followed by quotes only ends at no word boundary: no link
}

} // namespace
