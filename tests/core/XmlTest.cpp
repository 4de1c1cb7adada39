/*
 * Checks the XML writer and the reader against exact strings and reason numbers. Read runs the
 * parser on a text with a Recorder as the document element; recorders append the callbacks they
 * accept to one shared log, so the tests compare a flat list in document order, or the reason,
 * detail and message of the XmlParserError that stopped the parse. Written turns a node tree into
 * a string, which is compared directly or fed back through ReadLog for the round trips.
 */
#include "core/XmlNode.h"
#include "core/XmlReader.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes every element, attribute and text and logs them, except: an element named "unknown"
// is refused, an attribute named "refused" is refused, and an element named "notext" takes
// no text.
class Recorder : public XmlElement {
public:
    Recorder(std::string name, std::vector<std::string>* log, std::deque<Recorder>* children)
        : name_(std::move(name)), log_(log), children_(children)
    {
    }

    bool OnAttribute(const char* name, const char* value) override
    {
        if (std::string(name) == "refused")
            return false;
        log_->push_back(name_ + " @" + name + "=" + value);
        return true;
    }
    bool OnText(const char* text) override
    {
        if (name_ == "notext")
            return false;
        log_->push_back(name_ + " text:" + text);
        return true;
    }
    XmlElement* OnChildElement(const char* name) override
    {
        if (std::string(name) == "unknown")
            return nullptr;
        log_->push_back(name_ + " <" + name + ">");
        // The deque owns the new child, and emplace_back leaves the elements already in a deque
        // where they are. Pointers handed out for the enclosing elements therefore stay valid
        // while deeper ones are added, which a growing vector would not give.
        return &children_->emplace_back(name, log_, children_);
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    std::deque<Recorder>* children_;
};

struct ReadResult {
    std::vector<std::string> log;
    bool failed = false;
    // Stays -1 when nothing was thrown, since 0 is itself a valid reason.
    int reason = -1;
    std::string detail;
    std::string message;
};

// The text is taken by value because ParseElement gets a writable pointer into it; callers can
// pass literals, and only this copy is exposed to the parser.
ReadResult Read(std::string text)
{
    ReadResult result;
    std::deque<Recorder> children;
    Recorder document("doc", &result.log, &children);
    XmlReader reader;
    try {
        char* end = reader.ParseElement(text.data(), &document);
        // A successful parse has to consume the whole text, so the returned pointer must stand on
        // the terminating NUL. The check is not fatal, and the result is still returned.
        EXPECT_EQ(*end, '\0');
    } catch (const XmlParserError& e) {
        result.failed = true;
        result.reason = e.GetReason();
        result.detail = e.GetDetail();
        result.message = e.GetMessage();
    }
    return result;
}

std::vector<std::string> ReadLog(const std::string& text)
{
    ReadResult r = Read(text);
    EXPECT_FALSE(r.failed) << text << ": " << r.message;
    return r.log;
}

std::string Written(const XmlNode& node, bool indent)
{
    std::ostringstream os;
    node.Write(os, indent, 0);
    return os.str();
}

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}

} // namespace

TEST(XmlNode, WritesAttributesInSingleQuotesAndEmptyElementsClosed)
{
    XmlNode a("a");
    a.AddAttribute("x", 1);
    EXPECT_EQ(Written(a, true), "<a x='1'/>");

    XmlNode t("t");
    t.AddAttribute("v", "it's <\"ok\">");
    // The carriage return is dropped and the line feed becomes a numeric reference. Double quotes
    // are escaped as well, though only the single quote delimits a value.
    t.text = "line\r\nnext & \"q\"";
    EXPECT_EQ(Written(t, false), "<t v='it&apos;s &lt;&quot;ok&quot;&gt;'>line&#10;next &amp; &quot;q&quot;</t>");
}

TEST(XmlNode, IndentsChildrenThreeBlanksALevel)
{
    XmlNode root("root");
    root.AddAttribute("n", -5);
    XmlNode& child = root.AddChild("child");
    child.text = "x";
    child.AddChild("leaf");
    root.AddChild("empty");

    // Text follows its start tag directly, and a node with children puts each child and its own
    // end tag on a new line; the leaf at level two gets 2 * 3 = 6 blanks.
    EXPECT_EQ(Written(root, true), "<root n='-5'>\n"
                                   "   <child>x\n"
                                   "      <leaf/>\n"
                                   "   </child>\n"
                                   "   <empty/>\n"
                                   "</root>");
    EXPECT_EQ(Written(root, false), "<root n='-5'><child>x<leaf/></child><empty/></root>");

    XmlNode copy = root;
    copy.children[0].text = "changed";
    EXPECT_EQ(root.children[0].text, "x");
}

TEST(XmlReader, ReadsWhatTheWriterWrote)
{
    XmlNode root("root");
    root.AddAttribute("path", "C:\\a & b's \"file\"\n");
    root.AddChild("item").text = "1 < 2\n > 0";

    std::ostringstream os;
    // The declaration and the comment leave no entry in the log, and neither do the line breaks
    // and blanks that indenting puts between elements.
    os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written by a test -->\n";
    root.Write(os, true, 0);

    EXPECT_EQ(ReadLog(os.str()), (std::vector<std::string>{
                                     "doc <root>",
                                     "root @path=C:\\a & b's \"file\"\n",
                                     "root <item>",
                                     "item text:1 < 2\n > 0",
                                 }));
}

TEST(XmlReader, ReadsBackEveryByteTheWriterMeets)
{
    // Every byte but NUL and CR (which the writer drops), and the forms that look like markup
    // to the reader: a bare "[CDATA[" opens a section there.
    std::string every;
    for (int c = 1; c < 256; ++c)
        if (c != '\r')
            every += static_cast<char>(c);
    const std::string texts[] = {
        every,
        "$Message contains \"[CDATA[\"",
        "x <![CDATA[ y ]]> z",
        "[CDATA[[CDATA[]]>",
        "a [CDATA b [CDATA[",
        "]]> [[ ]]",
        "a [CD\rATA[ b [\r\rCDATA\r[ c", // the writer drops carriage returns, which joins the marker
    };
    for (const std::string& text : texts) {
        XmlNode node("f");
        node.AddAttribute("label", text);
        node.text = "<" + text + ">"; // not trimmed: no white space at either end
        // The expected value is the input less its carriage returns: "[CD\rATA[" must come back as
        // "[CDATA[" and stay plain text instead of opening a section.
        std::string read = text;
        std::erase(read, '\r');
        EXPECT_EQ(ReadLog(Written(node, true)), (std::vector<std::string>{
                                                    "doc <f>",
                                                    "f @label=" + read,
                                                    "f text:<" + read + ">",
                                                }))
            << text;
    }
}

TEST(XmlReader, DeliversTextRunsSectionsAndReferences)
{
    // White space is trimmed at both ends of a run, not inside it. The section belongs to the run
    // around it, and the reference in it is decoded too; the blank before its end and the one
    // after it both stay, which gives two blanks before "three". A child element ends a run, and
    // so does a comment, which is why "four" arrives by itself.
    EXPECT_EQ(ReadLog("<a>  one <b/> two [CDATA[<raw> &amp; ]]> three  <!-- c --> four\n</a>"),
              (std::vector<std::string>{
                  "doc <a>",
                  "a text:one",
                  "a <b>",
                  "a text:two <raw> &  three",
                  "a text:four",
              }));

    struct Case {
        const char* text;
        const char* decoded;
    };
    // A null decoded value means the text must be refused, as with the capital X of the
    // hexadecimal form. U+263A takes three UTF-8 bytes and U+1F600 four. A named reference is
    // recognised by its beginning, so "&ampersand;" gives the same as "&amp;" and the rest up to
    // the semicolon is dropped.
    const Case cases[] = {
        {"&#65;", "A"},
        {"&#x263A;", "\xE2\x98\xBA"},
        {"&#X41;x", nullptr},
        {"&#233;&#x1F600;", "\xC3\xA9\xF0\x9F\x98\x80"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&ampersand;&ltx;&gt;&apos;&quot;", "&<>'\""},
    };
    for (const Case& c : cases) {
        const ReadResult r = Read(std::string("<a>") + c.text + "</a>");
        if (!c.decoded) {
            EXPECT_TRUE(r.failed) << c.text;
            continue;
        }
        ASSERT_EQ(r.log.size(), 2u) << c.text << ": " << r.message;
        EXPECT_EQ(r.log[1], std::string("a text:") + c.decoded) << c.text;
    }
    EXPECT_EQ(ReadLog("<a v=\"&#65;&lt;\"/>"), (std::vector<std::string>{"doc <a>", "a @v=A<"}));
}

TEST(XmlReader, AcceptsTheDeclarationFormsAndTopLevelComments)
{
    // Covers what the reader tolerates: a declaration without a version, white space around the
    // equals signs, a top-level comment that runs to the end of the text, and a second top-level
    // element. An open comment inside an element is refused with reason 3.
    const char* documents[] = {
        "<?xml version='1.0'?><a/>",
        "<?xml?><a/>",
        "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\r\n<a/>\n",
        "<?xml version = \"1.0\" standalone=\"no\"?><a/>",
        "<a/><!-- a comment that never ends",
        "<!DOCTYPE<a/>",
        "  <a/ >  ",
        "<a></a ><b x='1' y = \"2\" />",
    };
    for (const char* text : documents) {
        const ReadResult r = Read(text);
        EXPECT_FALSE(r.failed) << text << ": " << r.message;
        EXPECT_EQ(r.log.at(0), "doc <a>") << text;
    }
}

TEST(XmlReader, RefusesMalformedDocumentsWithReasonAndDetail)
{
    struct Case {
        const char* text;
        int reason;
        const char* detail;
    };
    // A bare "[CDATA[" opens a section that swallows the end tag, so the text runs out and the
    // detail holds everything from the marker on. An unexpected declaration attribute gives 12
    // right after the version but 8 after the encoding. Character numbers that are zero,
    // surrogates or above 0x10FFFF give 17, while a bad hexadecimal digit gives 19 with the digits
    // from that point on: "&#x2G3;" leaves "G3".
    const Case cases[] = {
        {"<a/x>", 0, ""},
        {"<a x='1' / >", 0, ""},
        {"<a x />", 0, ""},
        {"<a></a x>", 0, ""},
        {"<?xml version='1.0' ?<a/>", 0, ""},
        {"<unknown/>", 1, "unknown"},
        {"<a><unknown x='1'/></a>", 1, "unknown"},
        {"<a></b>", 2, "b"},
        {"<a></b >", 2, "b"},
        {"</a>", 2, "a"},
        {"<a>", 3, "a"},
        {"<a><b/>", 3, "a"},
        {"<a><!-- open", 3, "a"},
        {"<a x=1/>", 4, ""},
        {"<a x='1/>", 5, ""},
        {"<a", 6, ""},
        {"<a x", 6, ""},
        {"<a>text", 6, ""},
        {"<a></a", 6, ""},
        {"<a>[CDATA[x</a>", 6, "[CDATA[x</a>"},
        {"<?php echo 1 ?><a/>", 7, "?php echo 1 ?"},
        {"<?xml:x?>", 7, "?xml:x?"},
        {"<?xml encoding='UTF-8'?>", 8, "encoding"},
        {"<?xml version='1.0' encoding='UTF-8' foo='x'?>", 8, "foo"},
        {"<?xml version='1.1'?>", 9, "1.1"},
        {"<a><?xml version='1.0'?></a>", 10, ""},
        {"<a><!DOCTYPE a></a>", 11, ""},
        {"<?xml version='1.0' foo='x'?>", 12, "foo"},
        {"<?xml version='1.0' encoding='utf-8'?>", 13, "utf-8"},
        {"<?xml version='1.0' standalone='maybe'?>", 14, "maybe"},
        {"<!-- a - b -->", 15, ""},
        {"<a><![CDATA[x]]></a>", 16, ""},
        {"<!ENTITY x>", 16, ""},
        {"<a>&nbsp;</a>", 17, "&nbsp;"},
        {"<a>&#0;</a>", 17, "&#0;"},
        {"<a>&#x110000;</a>", 17, "&#x110000;"},
        {"<a>&#xD800;</a>", 17, "&#xD800;"},
        {"<a>&#12a;</a>", 17, "&#12a;"},
        {"<a>&#;</a>", 17, "&#;"},
        {"<a v='&#99999999999999999999;'/>", 17, "&#99999999999999999999;"},
        {"<a>&amp</a>", 18, ""},
        {"<a v='x&y'/>", 18, ""},
        {"<a>&#x2G3;</a>", 19, "G3"},
        {"<notext>hi there </notext>", 20, "<notext>hi there"},
        {"<a refused='1'/>", 21, "a::refused"},
        {"x", 22, ""},
        {"<a/>x", 22, ""},
        {"<!DOCTYPE html><a/>", 22, ""},
    };
    for (const Case& c : cases) {
        const ReadResult r = Read(c.text);
        EXPECT_TRUE(r.failed) << c.text;
        EXPECT_EQ(r.reason, c.reason) << c.text << ": " << r.message;
        EXPECT_EQ(r.detail, c.detail) << c.text;
    }
}

TEST(XmlReader, LimitsTheNestingDepth)
{
    EXPECT_FALSE(Read(Nested(XmlReader::MaxDepth)).failed);

    const ReadResult deep = Read(Nested(XmlReader::MaxDepth + 1));
    EXPECT_TRUE(deep.failed);
    EXPECT_EQ(deep.reason, 0);
    EXPECT_EQ(deep.message, "XmlParserError: Syntax error, element nesting deeper than 256 levels at <e>");

    EXPECT_TRUE(Read(Nested(100000)).failed); // no stack overflow
}

TEST(XmlReader, ParseCopiesIntoItsOwnBufferAndReusesIt)
{
    std::vector<std::string> log;
    std::deque<Recorder> children;
    Recorder document("doc", &log, &children);
    XmlReader reader;

    const std::string small = "<a x='1'/>";
    reader.Parse(small.data(), small.size(), &document);
    // The lengths go short, long, short: the second call needs far more room than the first, and
    // the third must not pick up what the second left in the buffer.
    const std::string large = "<b>" + std::string(5000, 'y') + "</b>";
    reader.Parse(large.data(), large.size(), &document);
    reader.Parse(small.data(), small.size(), &document);

    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[1], "a @x=1");
    EXPECT_EQ(log[3], "b text:" + std::string(5000, 'y'));
    EXPECT_EQ(small, "<a x='1'/>"); // the caller's text is untouched
}

TEST(XmlParserError, MessageJoinsReasonAndDetail)
{
    // An empty detail also leaves out the comma before it. The reasons 23 and -1 have no message
    // of their own and share one fixed text.
    EXPECT_EQ(XmlParserError(13, "").GetMessage(), "XmlParserError: Unicode encoding format not suported");
    EXPECT_EQ(XmlParserError(1, "x").GetMessage(), "XmlParserError: Unknown element, x");
    EXPECT_STREQ(XmlParserError(23, "").what(), "Unknown error");
    EXPECT_STREQ(XmlParserError(-1, "").what(), "Unknown error");
}
