// Entry pages too long for a pane: the head and the marked line's lines are kept, cut where
// the page's reader sees whole lines and whole tags.

#include "view/data/PageCut.h"

#include "core/htmlreader/HtmlReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Lines(const char* line, int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += line;
    return lines;
}

struct Case {
    const char* name;
    std::string page;
    std::size_t limit;
    std::string cut;
};

TEST(PageCut, CutsFallAtLineEndsAndNeverInsideMarkup)
{
    const Case cases[] = {
        {"short enough", "<p>\nab\n", 8, "<p>\nab\n"},
        {"the last line end in the second half", "<p>\nab\ncd\nef\n", 10,
         "<p>\nab\ncd\n [... shown are 10 of 13 bytes]"},
        {"a line end too early: the limit", "a\n" + std::string(30, 'b'), 20,
         "a\n" + std::string(18, 'b') + " [... shown are 20 of 32 bytes]"},
        {"not inside a tag", "abc<span class='x'>def</span>", 10, "abc [... shown are 3 of 29 bytes]"},
        {"not inside a comment", "ab<!-- a comment -->cd", 8, "ab [... shown are 2 of 22 bytes]"},
        {"not inside a reference", "x &amp; y &lt; z", 12, "x &amp; y  [... shown are 10 of 16 bytes]"},
        {"not inside a UTF-8 sequence",
         "ab\xC3\xA9"
         "cd",
         3, "ab [... shown are 2 of 6 bytes]"},
        {"not inside a style sheet", "<style>\n.a{}\n.b{}\n</style>\nxyz\n", 29,
         "<style>\n.a{}\n.b{}\n</style>\n [... shown are 27 of 31 bytes]"},
        // The head, then the note where lines are left out, the comment's element opened
        // again, and the lines around the anchor.
        {"the anchor's lines",
         "<body><pre>\nT\n<i>1\n2\n3\n4\n5\n6\n7\n8\n9\n<a name='gotoLineNbr'></a>A</i>\n" + Lines("x\n", 20) +
             "</pre></body>",
         60,
         "<body><pre>\nT\n[... shown are 60 of 120 bytes]\n<i>5\n6\n7\n8\n9\n<a "
         "name='gotoLineNbr'></a>A</i>\nx\nx\n"},
        // An element of the head that ends among the lines left out is closed at the gap.
        {"the head's element closed", "<pre><b>T\n1</b>\n2\n3\n4\n5\n6\n<a id=gotoLineNbr>7</a>\n" + Lines("y\n", 30),
         44, "<pre><b>T\n</b>[... shown are 44 of 110 bytes]\n3\n4\n5\n6\n<a id=gotoLineNbr>7</a>\ny\n"},
        // A link to the anchor is no anchor.
        {"a link is no anchor", "<a href=#gotoLineNbr>p</a>\n" + std::string(40, 'z'), 30,
         "<a href=#gotoLineNbr>p</a>\n [... shown are 27 of 67 bytes]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutPage(c.page, c.limit), c.cut) << c.name;
}

// A page shaped like a vendor source page: style sheet, a preformatted block with the path and
// the numbered lines, a block comment over many lines, the anchor on the marked line.
std::string SourcePage(int lines, int marked)
{
    std::string page = "<html>\n<head>\n  <title>source</title>\n     <style type='text/css'>\n"
                       "        .l {color:black; background-color:#eeeeee;}\n        .c {color:#008800;}\n"
                       "        .k {color:#0000ff;}\n        .highlight {color:black; background-color:yellow;}\n"
                       "     </style>\n</head>\n<body link='#0000ff' vlink='#800080' bgcolor='#ffffff'>\n<pre>\n"
                       "<a href=#gotoLineNbr>/src/a.cpp(" +
                       std::to_string(marked) + ")</a><br/>\n";
    for (int i = 1; i <= lines; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d:", i);
        if (i == marked)
            page +=
                "<a name='gotoLineNbr'></a><span class='highlight'>" + std::string(number) + "int marked = 1;\n</span>";
        else if (i == 1000)
            page += "<span class='l'>" + std::string(number) + "</span><i class='c'>/* opens a comment\n";
        else if (i > 1000 && i < 1180)
            page += std::string(number) + "   comment text &lt;" + std::to_string(i) + "&gt;\n";
        else if (i == 1180)
            page += std::string(number) + " */</i>\n";
        else
            page += "<span class='l'>" + std::string(number) + "</span><span class='k'>int</span> value" +
                    std::to_string(i) + " = " + std::to_string(i) + "; // a line of filler text\n";
    }
    return page + "\n</pre>\n</body>\n";
}

TEST(PageCut, ASourcePageKeepsItsHeadAndTheMarkedLineWithTheirStyles)
{
    const std::string page = SourcePage(1500, 1200);
    const std::size_t limit = 32 * 1024;
    ASSERT_GT(page.size(), 3 * limit);
    const std::string cut = CutPage(page, limit);
    EXPECT_LE(cut.size(), limit + 100);
    // The head as it was, up to the path's line.
    const std::size_t head = page.find("<br/>\n") + 6;
    EXPECT_EQ(cut.substr(0, head), page.substr(0, head));
    EXPECT_NE(cut.find("[... shown are "), std::string::npos);

    const htmlreader::Page whole = htmlreader::ReadPage(page);
    const htmlreader::Page shown = htmlreader::ReadPage(cut);
    ASSERT_EQ(shown.anchors.count("gotoLineNbr"), 1u);
    const std::size_t anchor = shown.anchors.at("gotoLineNbr");
    EXPECT_EQ(shown.text.substr(anchor, 20), L"1200:int marked = 1;");
    // The lines after the note are whole lines of the page, in the page's styles: the comment
    // the kept lines begin in is still a comment.
    const std::size_t noteEnd = shown.text.find(L"bytes]\n");
    ASSERT_NE(noteEnd, std::wstring::npos);
    const std::wstring kept = shown.text.substr(noteEnd + 7);
    ASSERT_GT(kept.size(), 1000u);
    EXPECT_LT(kept.substr(0, 4), L"1180") << "the kept lines begin inside the comment";
    const std::size_t at = whole.text.find(kept);
    ASSERT_NE(at, std::wstring::npos);
    EXPECT_EQ(whole.text[at - 1], L'\n');
    for (std::size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(shown.styles[static_cast<std::size_t>(shown.StyleAt(noteEnd + 7 + i))],
                  whole.styles[static_cast<std::size_t>(whole.StyleAt(at + i))])
            << "at " << i;
    // Before the note: the head's text, the path line.
    EXPECT_EQ(shown.text.substr(0, noteEnd).find(L"/src/a.cpp(1200)"), 0u);
}

TEST(PageCut, TheMarkedLinesNearTheEndTakeTheRoomBeforeThem)
{
    const std::string page = SourcePage(1500, 1490);
    const std::string cut = CutPage(page, 32 * 1024);
    EXPECT_LE(cut.size(), 32 * 1024 + 100);
    // The page's end is kept, and the room it leaves goes to the lines before the anchor.
    EXPECT_EQ(cut.substr(cut.size() - 40), page.substr(page.size() - 40));
    EXPECT_GT(cut.size(), 31 * 1024);
}

TEST(PageCut, ALongMarkedLineIsCutInsideTheLine)
{
    struct LongLine {
        const char* name;
        std::string page;
    };
    const LongLine cases[] = {
        {"the marked line runs past the room", "<html><body><pre>\npath\n" + Lines("line\n", 100) +
                                                   "<a name='gotoLineNbr'></a><span class='highlight'>0001:marked" +
                                                   std::string(5000, 'w') + "\n</span></pre></body>"},
        {"the marked line starts far ahead of the anchor", "<html><body><pre>\npath\n" + std::string(3000, 'v') +
                                                               "<a name='gotoLineNbr'></a>0001:marked" +
                                                               std::string(3000, 'w') + "</pre></body>"},
    };
    for (const LongLine& c : cases) {
        const std::string cut = CutPage(c.page, 1000);
        EXPECT_LE(cut.size(), 1100u) << c.name;
        const htmlreader::Page shown = htmlreader::ReadPage(cut);
        ASSERT_EQ(shown.anchors.count("gotoLineNbr"), 1u) << c.name;
        EXPECT_EQ(shown.text.substr(shown.anchors.at("gotoLineNbr"), 11), L"0001:marked") << c.name;
        EXPECT_EQ(shown.text.find(L"path\n[... shown are "), 0u) << c.name;
    }
}

TEST(PageCut, TheNoteCountsThousands)
{
    EXPECT_EQ(ShownBytesNote(262144, 675000), "[... shown are 262,144 of 675,000 bytes]");
    EXPECT_EQ(ShownBytesNote(0, 0x100000000ull), "[... shown are 0 of 4294967296 bytes]");
}

} // namespace
