// The selection writers byte for byte: each format over a small fixture with CR LF and with
// LF, the escapes (HTML entities, RTF characters beyond ASCII, XML attribute names), hidden
// and reordered columns, counts, indentation and a cancelled walk; rows formatted on worker
// threads come out exactly as rows formatted on the reading thread.

#include "view/data/SelectionWriters.h"
#include "view/data/SelectionRows.h"

#include "core/TextConversion.h"
#include "helpers/TokenText.h"
#include "platform/Utf8.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The texts are stored by column index, not by place on screen: in TrickyFixture, texts[3] belongs
// to the column that is shown first.
struct Row {
    std::vector<std::string> texts;
    int indent = 0;
    COLORREF color = RGB(255, 255, 255);
};

// A view on a row owned by someone else: it copies nothing, so it holds good while the vector with
// the row is neither changed nor destroyed.
class RowEntry : public LogEntry {
public:
    const Row* row = nullptr;
    void Clear() override { row = nullptr; }
    const char* GetColumnText(int i) override
    {
        // A missing row or an index outside the row's texts gives an empty string instead of a
        // null pointer. The sign is tested before the cast, so a negative index is refused as such
        // and not as a huge unsigned one.
        return row && i >= 0 && std::size_t(i) < row->texts.size() ? row->texts[std::size_t(i)].c_str() : "";
    }
    const char* GetColumnHtml(int) override { return nullptr; }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return row ? row->indent : 0; }
    EntryTime GetTime() override { return 0; }
    int GetSequence() override { return 0; }
};

// Holds a reference to the selection's list of titles, so the selection must outlive it. SetText
// appends to the same list that MakeProgress fills, and the last element is therefore the title
// shown last.
class FakeProgress : public SelectionProgress {
public:
    FakeProgress(std::vector<std::string>& titles, int cancelAt) : titles_(titles), cancelAt_(cancelAt) {}
    void SetText(const std::string& text) override { titles_.push_back(text); }
    void SetRange(int) override {}
    // False means cancelled. A negative cancelAt_ lets the walk run to its end; with 10, positions
    // 0 to 9 go on and position 10 stops, which is why the cancelled XML below holds id 9 but not
    // id 10.
    bool Step(int position) override { return cancelAt_ < 0 || position < cancelAt_; }

private:
    std::vector<std::string>& titles_;
    int cancelAt_;
};

// A selection held in memory, whose public fields a test changes between two writes. It can be
// copied freely: the copy's entry may still point into the rows of the source, but ReadItem sets
// it anew before handing it out.
class FakeSelection : public SelectionSource {
public:
    SelectionLayout layout;
    std::vector<Row> rows;
    std::vector<int> selected;
    std::vector<std::string> progressTitles;
    int cancelAt = -1;

    SelectionLayout GetLayout() override { return layout; }
    int GetSelectedCount() override { return int(selected.size()); }
    // Gives the first selected item after the one passed: with {0, 1} selected, -1 gives 0, 0
    // gives 1, and 1 gives -1 for the end. This holds only while the list is in ascending order,
    // since the scan stops at the first larger number. The scan starts from the front on each
    // call, so long selections cost quadratic time.
    int NextSelected(int item) override
    {
        for (int s : selected) {
            if (s > item)
                return s;
        }
        return -1;
    }
    // Hands out the same entry object for each item, so the next read changes what an earlier
    // pointer shows; texts needed later have to be copied first. The item is not checked against
    // the number of rows.
    LogEntry* ReadItem(int item) override
    {
        entry.row = &rows[std::size_t(item)];
        return &entry;
    }
    COLORREF GetRowColor(int item, LogEntry&) override { return rows[std::size_t(item)].color; }
    // The title is recorded before the window object exists, so an empty progressTitles proves
    // that a writer asked for no progress window at all.
    std::unique_ptr<SelectionProgress> MakeProgress(const std::string& title) override
    {
        progressTitles.push_back(title);
        return std::make_unique<FakeProgress>(progressTitles, cancelAt);
    }

private:
    RowEntry entry;
};

// Time, Thread Id (right-aligned, the context) and Message; two selected rows, the second dark.
FakeSelection Fixture()
{
    FakeSelection s;
    // A column is its name, width, alignment and visibility. Judging by the expected HTML,
    // alignment 0 is left, 1 right and 2 centred. The widths reappear in the expected texts: 80 +
    // 50 + 200 gives the HTML table's width of 330.
    s.layout.columns = {{"Time", 80, 0, true}, {"Thread Id", 50, 1, true}, {"Message", 200, 0, true}};
    s.layout.displayOrder = {0, 1, 2};
    s.layout.timeColumn = 0;
    s.layout.contextColumn = 1;
    s.layout.messageColumn = 2;
    s.layout.title = "/logs/a.log";
    // This colour is the '#ece9d8' of the expected HTML table: 236, 233 and 216 are EC, E9 and D8
    // in hexadecimal.
    s.layout.tableColor = RGB(236, 233, 216);
    // The rows are chosen for their edge cases: the first has markup characters and one level of
    // indentation, the second a comma in its context, a line break and quotes in its message and a
    // dark colour that calls for white text. The third is not selected, so its text must not turn
    // up in the output.
    s.rows = {{{"12:00:01", "7", "Start <up> & go"}, 1, RGB(255, 255, 255)},
              {{"12:00:02", "8,9", "Line1\nLine2 \"q\""}, 0, RGB(0, 0, 128)},
              {{"12:00:03", "7", "not selected"}, 0, RGB(255, 255, 255)}};
    s.selected = {0, 1};
    return s;
}

using Writer = void (*)(SelectionSource&, std::ostream&, int, const char*);

// Writer has no place for the CSV flag, so two small functions fix it. With true a quote is
// doubled and a line break stays as it is; with false both become backslash escapes.
void CsvNormal(SelectionSource& s, std::ostream& o, int n, const char* eol)
{
    WriteSelectionCsv(s, o, true, n, eol);
}
void CsvCStyle(SelectionSource& s, std::ostream& o, int n, const char* eol)
{
    WriteSelectionCsv(s, o, false, n, eol);
}

// A count of -1 writes the whole selection. The selection is passed by reference because a write
// leaves its progress titles in it, which some tests read afterwards.
std::string Write(Writer writer, FakeSelection& s, int count = -1, const char* eol = "\r\n")
{
    std::ostringstream out;
    writer(s, out, count, eol);
    return out.str();
}

// The sizes are compared first: with a text shorter than the tail the unsigned subtraction would
// wrap round, and compare would throw for a start beyond the end.
bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Turns the expected CR LF text into the LF one. It replaces each pair wherever it stands, so it
// suits Fixture, whose values hold no CR LF. TrickyFixture has such pairs inside values, which the
// text and plain CSV writers keep; its expected texts would come out wrong here.
std::string WithLf(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n");
    return text;
}

// The four borders of one table cell. They name colour 2 of the RTF colour table, which is red
// 235, green 234, blue 219, the same colour as the HTML header's '#EBEADB'.
const std::string Borders = "\\clbrdrt\\brdrs\\brdrw10\\brdrcf2\\clbrdrl\\brdrs\\brdrw10\\brdrcf2"
                            "\\clbrdrb\\brdrs\\brdrw10\\brdrcf2\\clbrdrr\\brdrs\\brdrw10\\brdrcf2";
const std::string RowStart = "\\trowd\\trgaph10\\trpaddl10\\trpaddr10\\trpaddfl3\\trpaddfr3";

// The cells of one row for Fixture's three columns, with pattern as the background's index in the
// colour table. Each cellx is a right edge, counted from the row's start at 15 units per pixel of
// width: 80 gives 1200, 80 + 50 gives 1950, and 330 gives 4950. Other column widths need their own
// numbers, as in the tricky test.
std::string RtfCells(int pattern)
{
    const std::string k = std::to_string(pattern);
    return Borders + "\\clcbpat" + k + "\\cellx1200" + Borders + "\\clcbpat" + k + "\\cellx1950" + Borders +
           "\\clcbpat" + k + "\\cellx4950";
}

// The name does more than label failures: two tests choose their checks by it, so renaming an
// entry here means changing the comparisons there too.
struct Golden {
    const char* name;
    Writer writer;
    std::string expected;
};

// One entry for each format, with what it must make of an unchanged Fixture with CR LF. Other
// tests use the list just to run through the writers and ignore the expected text, so a writer
// added here is taken up by them as well.
std::vector<Golden> Goldens()
{
    // One level of indentation is four "&nbsp" before the message. The line break inside the
    // second message becomes "</br>", and quotes stay as they are in element text. The dark blue
    // row, '#000080', gets white text where the white row gets black.
    const std::string html =
        "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.0 Transitional//EN'>\r\n"
        "<html>\r\n\t<head>\r\n\t\t<title>Log file snippet</title>\r\n"
        "\t\t<meta name='GENERATOR' content='Varnex.exe'>\r\n\t</head>\r\n\t<body>\r\n"
        "\t\t<table width='330' border='0' cellspacing='1' cellpadding='0' bgColor='#ece9d8'>\r\n"
        "<caption>Snippet from /logs/a.log</caption>\r\n"
        "<tr bgcolor='#EBEADB'>\r\n"
        "<th width='80'><font face='Tahoma' size='2'>Time</font></th>\r\n"
        "<th width='50'><font face='Tahoma' size='2'>Thread Id</font></th>\r\n"
        "<th width='200'><font face='Tahoma' size='2'>Message</font></th>\r\n"
        "</tr>\r\n"
        "<tr bgColor='#ffffff'>"
        "<td noWrap vAlign='top' align='left' width='80'><font face='Tahoma' size='2' "
        "color=black>12:00:01</font></td>\r\n"
        "<td noWrap vAlign='top' align='right' width='50'><font face='Tahoma' size='2' color=black>7</font></td>\r\n"
        "<td noWrap vAlign='top' width='200'><font face='Tahoma' size='2' color=black>&nbsp&nbsp&nbsp&nbsp"
        "Start &lt;up&gt; &amp; go</font></td>\r\n"
        "</tr>\r\n"
        "<tr bgColor='#000080'>"
        "<td noWrap vAlign='top' align='left' width='80'><font face='Tahoma' size='2' "
        "color=white>12:00:02</font></td>\r\n"
        "<td noWrap vAlign='top' align='right' width='50'><font face='Tahoma' size='2' color=white>8,9</font></td>\r\n"
        "<td noWrap vAlign='top' width='200'><font face='Tahoma' size='2' color=white>Line1</br>Line2 \"q\""
        "</font></td>\r\n"
        "</tr>\r\n"
        "\t\t</table><br/>\r\n\t</body>\r\n</html>\r\n";
    // The colour table starts with an empty entry, index 0, so white is 1, the header colour 2,
    // and the rows' colours follow from 3. The white row thus gets its own entry 3 although 1 is
    // white too, and the blue row gets 4. Text is \cf0 on the light row and \cf1, white, on the
    // dark one. Of the three blanks before "Start", one ends the control word and two are the
    // single level of indentation.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033\r\n"
        "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Tahoma;}}\r\n"
        "{\\colortbl ;\\red255\\green255\\blue255;\\red235\\green234\\blue219;"
        "\\red255\\green255\\blue255;\\red0\\green0\\blue128;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 Snippet from /logs/a.log \\par\r\n" +
        RowStart + "\r\n" + RtfCells(2) +
        "\\pard\\intbl\\qc\\b Time\\cell Thread Id\\cell Message\\cell\\pard\\intbl\\b0\\row\r\n" + RowStart +
        RtfCells(3) + " \\cf0 12:00:01\\cell\\pard\\intbl\\qr 7\\cell\\pard\\intbl   Start <up> & go\\cell\\row " +
        RowStart + RtfCells(4) +
        " \\cf1 12:00:02\\cell\\pard\\intbl\\qr 8,9\\cell\\pard\\intbl Line1\\par Line2 \"q\"\\cell\\row "
        "\\pard\\bgdkfdiag\\cfpat2\\shading55295\\par\r\n}\r\n";
    // The plain text puts the context in brackets between time and message and quotes it for its
    // comma, while the message stays unquoted despite its quotes. In the XML the message is the
    // element's text and the other columns are attributes; the count of 4 fits id, Time, ThreadId
    // and Indent.
    return {
        {"text", WriteSelectionText, "12:00:01[7]Start <up> & go\r\n12:00:02[\"8,9\"]Line1\nLine2 \"q\"\r\n"},
        {"csv", CsvNormal,
         "Time,Thread Id,Message\r\n12:00:01,7,Start <up> & go\r\n12:00:02,\"8,9\",\"Line1\nLine2 \"\"q\"\"\"\r\n"},
        {"csv C style", CsvCStyle,
         "Time,Thread Id,Message\r\n12:00:01,7,Start <up> & go\r\n12:00:02,\"8,9\",\"Line1\\nLine2 \\\"q\\\"\"\r\n"},
        {"xml", WriteSelectionXml,
         "<?xml version=\"1.0\"?>\r\n<!-- This file was generated by Varnex. -->\r\n"
         "<LogSnippet numAttributes='4' numEntries='2'>\r\n"
         "   <Entry id='0' Time='12:00:01' ThreadId='7' Indent='1'>Start &lt;up&gt; &amp; go</Entry>\r\n"
         "   <Entry id='1' Time='12:00:02' ThreadId='8,9' Indent='0'>Line1&#10;Line2 &quot;q&quot;</Entry>\r\n"
         "</LogSnippet>\r\n"},
        {"html", WriteSelectionHtml, html},
        {"rtf", WriteSelectionRtf, rtf},
    };
}

// The same selection is written twice in a row, so the second pass also shows that a writer leaves
// its source fit for another walk. Line breaks inside a value are not line ends: the LF in the
// second message stays an LF under either ending.
TEST(SelectionWriters, EachFormatByteForByteWithCrLfAndWithLf)
{
    for (const Golden& golden : Goldens()) {
        FakeSelection s = Fixture();
        EXPECT_EQ(Write(golden.writer, s, -1, "\r\n"), golden.expected) << golden.name;
        EXPECT_EQ(Write(golden.writer, s, -1, "\n"), WithLf(golden.expected)) << golden.name;
        EXPECT_TRUE(s.progressTitles.empty()) << golden.name;
    }
}

// Values with every byte some format escapes: quotes, apostrophes, < > &, tabs, CR LF and lone
// CR inside values, a "[CDATA[" marker, backslashes and braces, characters beyond ASCII (two,
// three and four bytes) and a byte that is no UTF-8; an empty message and a dark row.
FakeSelection TrickyFixture()
{
    FakeSelection s;
    s.layout.columns = {
        {"Time", 80, 0, true}, {"Ctx \"A\"", 50, 2, true}, {"Message", 200, 0, true}, {"Extra, <x>", 40, 1, true}};
    // The display order differs from the index order on purpose. Plain text and CSV ignore it, and
    // CSV still begins with Time, while XML, HTML and RTF begin with "Extra, <x>".
    s.layout.displayOrder = {3, 0, 2, 1};
    s.layout.timeColumn = 0;
    s.layout.contextColumn = 1;
    s.layout.messageColumn = 2;
    s.layout.title = "C:\\logs\\{a}&'b'.log";
    // In the second row, \xB0 is a byte that is no UTF-8, and the backslash and n after it are two
    // ordinary characters, not a line break. The third row's indentation of 40 lies above the
    // limit, so HTML shows 24 levels of it and RTF likewise, while XML states 40.
    s.rows = {{{"t\t1", "a\r\nb", "<a href=\"x\">it's</a> & [CDATA[ \\{}\r\n", "caf\xC3\xA9 \xE2\x82\xAC"},
               3,
               RGB(255, 255, 255)},
              {{"", "", "", "\xF0\x9F\x98\x80 \xB0\\n"}, 0, RGB(10, 20, 30)},
              {{"t3", "x\ry", "tab\there\rlone CR", "q\"q,"}, 40, RGB(255, 255, 255)}};
    s.selected = {0, 1, 2};
    return s;
}

TEST(SelectionWriters, TrickyValuesByteForByte)
{
    // What decides about quotes in CSV shows here: a comma, a quote, an LF or a lone CR brings
    // them, a tab does not, as in the unquoted time of the first row. In the C style a backslash
    // is doubled inside a quoted field, while the unquoted last field of the second row keeps its
    // single one. In XML the first bracket of "[CDATA[" is written as a character reference, CR is
    // dropped and an empty message closes its element at once.
    const Golden goldens[] = {
        {"text", WriteSelectionText,
         std::string("t\t1[\"a\r\n"
                     "b\"]<a href=\"x\">it's</a> & [CDATA[ \\{}\r\n"
                     "\r\n"
                     "[]\r\n"
                     "t3[\"x\ry\"]tab\there\rlone CR\r\n")},
        {"csv", CsvNormal,
         std::string("Time,\"Ctx \"\"A\"\"\",Message,\"Extra, <x>\"\r\n"
                     "t\t1,\"a\r\n"
                     "b\",\"<a href=\"\"x\"\">it's</a> & [CDATA[ \\{}\r\n"
                     "\",caf\xC3\xA9 \xE2\x82\xAC\r\n"
                     ",,,\xF0\x9F\x98\x80 \xEF\xBF\xBD\\n\r\n"
                     "t3,\"x\ry\",\"tab\there\rlone CR\",\"q\"\"q,\"\r\n")},
        {"csv C style", CsvCStyle,
         std::string(
             "Time,\"Ctx \"\"A\"\"\",Message,\"Extra, <x>\"\r\n"
             "t\t1,\"a\\r\\nb\",\"<a href=\\\"x\\\">it's</a> & [CDATA[ \\\\{}\\r\\n\",caf\xC3\xA9 \xE2\x82\xAC\r\n"
             ",,,\xF0\x9F\x98\x80 \xEF\xBF\xBD\\n\r\n"
             "t3,\"x\\ry\",\"tab\there\\rlone CR\",\"q\\\"q,\"\r\n")},
        {"xml", WriteSelectionXml,
         std::string(
             "<?xml version=\"1.0\"?>\r\n"
             "<!-- This file was generated by Varnex. -->\r\n"
             "<LogSnippet numAttributes='5' numEntries='3'>\r\n"
             "   <Entry id='0' Extra__x_='caf\xC3\xA9 \xE2\x82\xAC' Time='t\t1' Ctx_A_='a&#10;b' Indent='3'>&lt;a "
             "href=&quot;x&quot;&gt;it&apos;s&lt;/a&gt; &amp; "
             "&#91;CDATA[ \\{}&#10;</Entry>\r\n"
             "   <Entry id='1' Extra__x_='\xF0\x9F\x98\x80 \xEF\xBF\xBD\\n' Time='' Ctx_A_='' Indent='0'/>\r\n"
             "   <Entry id='2' Extra__x_='q&quot;q,' Time='t3' Ctx_A_='xy' Indent='40'>tab\therelone CR</Entry>\r\n"
             "</LogSnippet>\r\n")},
        {"html", WriteSelectionHtml,
         std::string(
             "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.0 Transitional//EN'>\r\n"
             "<html>\r\n"
             "\t<head>\r\n"
             "\t\t<title>Log file snippet</title>\r\n"
             "\t\t<meta name='GENERATOR' content='Varnex.exe'>\r\n"
             "\t</head>\r\n"
             "\t<body>\r\n"
             "\t\t<table width='370' border='0' cellspacing='1' cellpadding='0' bgColor='#ece9d8'>\r\n"
             "<caption>Snippet from C:\\logs\\{a}&amp;'b'.log</caption>\r\n"
             "<tr bgcolor='#EBEADB'>\r\n"
             "<th width='40'><font face='Tahoma' size='2'>Extra, &lt;x&gt;</font></th>\r\n"
             "<th width='80'><font face='Tahoma' size='2'>Time</font></th>\r\n"
             "<th width='200'><font face='Tahoma' size='2'>Message</font></th>\r\n"
             "<th width='50'><font face='Tahoma' size='2'>Ctx \"A\"</font></th>\r\n"
             "</tr>\r\n"
             "<tr bgColor='#ffffff'><td noWrap vAlign='top' align='right' width='40'><font face='Tahoma' size='2' "
             "color=black>caf\xC3\xA9 \xE2\x82\xAC</font></td>\r\n"
             "<td noWrap vAlign='top' align='left' width='80'><font face='Tahoma' size='2' "
             "color=black>t\t1</font></td>\r\n"
             "<td noWrap vAlign='top' width='200'><font face='Tahoma' size='2' "
             "color=black>&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&lt;a "
             "href=\"x\"&gt;it's&lt;/a&gt; &amp; [CDATA[ \\{}</br></font></td>\r\n"
             "<td noWrap vAlign='top' align='center' width='50'><font face='Tahoma' size='2' "
             "color=black>a</br>b</font></td>\r\n"
             "</tr>\r\n"
             "<tr bgColor='#0a141e'><td noWrap vAlign='top' align='right' width='40'><font face='Tahoma' size='2' "
             "color=white>\xF0\x9F\x98\x80 \xEF\xBF\xBD\\n</font></td>\r\n"
             "<td noWrap vAlign='top' align='left' width='80'><font face='Tahoma' size='2' color=white></font></td>\r\n"
             "<td noWrap vAlign='top' width='200'><font face='Tahoma' size='2' color=white></font></td>\r\n"
             "<td noWrap vAlign='top' align='center' width='50'><font face='Tahoma' size='2' "
             "color=white></font></td>\r\n"
             "</tr>\r\n"
             "<tr bgColor='#ffffff'><td noWrap vAlign='top' align='right' width='40'><font face='Tahoma' size='2' "
             "color=black>q\"q,</font></td>\r\n"
             "<td noWrap vAlign='top' align='left' width='80'><font face='Tahoma' size='2' "
             "color=black>t3</font></td>\r\n"
             "<td noWrap vAlign='top' width='200'><font face='Tahoma' size='2' "
             "color=black>&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&"
             "nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&"
             "nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&"
             "nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&"
             "nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsp&nbsptab\therelone "
             "CR</font></td>\r\n"
             "<td noWrap vAlign='top' align='center' width='50'><font face='Tahoma' size='2' "
             "color=black>xy</font></td>\r\n"
             "</tr>\r\n"
             "\t\t</table><br/>\r\n"
             "\t</body>\r\n"
             "</html>\r\n")},
        {"rtf", WriteSelectionRtf,
         std::string(
             "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033\r\n"
             "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Tahoma;}}\r\n"
             "{\\colortbl "
             ";\\red255\\green255\\blue255;\\red235\\green234\\blue219;\\red255\\green255\\blue255;"
             "\\red10\\green20\\blue30;}\r\n"
             "\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 Snippet from C:\\\\logs\\\\\\{a\\}&'b'.log \\par\r\n" +
             RowStart + "\r\n" + Borders + "\\clcbpat2\\cellx600" + Borders + "\\clcbpat2\\cellx1800" + Borders +
             "\\clcbpat2\\cellx4800" + Borders +
             "\\clcbpat2\\cellx5550\\pard\\intbl\\qc\\b Extra, <x>\\cell Time\\cell Message\\cell Ctx "
             "\"A\"\\cell\\pard\\intbl\\b0\\row\r\n" +
             RowStart + Borders + "\\clcbpat3\\cellx600" + Borders + "\\clcbpat3\\cellx1800" + Borders +
             "\\clcbpat3\\cellx4800" + Borders +
             "\\clcbpat3\\cellx5550\\pard\\intbl\\qr \\cf0 caf\\u233? \\u8364?\\cell\\pard\\intbl t\t1\\cell       <a "
             "href=\"x\">it's</a> & [CDATA[ \\\\\\{\\}\\par \\cell\\pard\\intbl\\qc a\\par b\\cell\\pard\\intbl\\row " +
             RowStart + Borders + "\\clcbpat4\\cellx600" + Borders + "\\clcbpat4\\cellx1800" + Borders +
             "\\clcbpat4\\cellx4800" + Borders +
             "\\clcbpat4\\cellx5550\\pard\\intbl\\qr \\cf1 \\u-10179?\\u-8704? \\u-3?\\\\n\\cell\\pard\\intbl \\cell "
             "\\cell\\pard\\intbl\\qc \\cell\\pard\\intbl\\row " +
             RowStart + Borders + "\\clcbpat3\\cellx600" + Borders + "\\clcbpat3\\cellx1800" + Borders +
             "\\clcbpat3\\cellx4800" + Borders +
             "\\clcbpat3\\cellx5550\\pard\\intbl\\qr \\cf0 q\"q,\\cell\\pard\\intbl t3\\cell                           "
             "                      tab\therelone CR\\cell\\pard\\intbl\\qc xy\\cell\\pard\\intbl\\row "
             "\\pard\\bgdkfdiag\\cfpat2\\shading55295\\par\r\n"
             "}\r\n")},
    };
    for (const Golden& golden : goldens) {
        // A new fixture for each writer, so no state of one walk reaches the next. Just CR LF is
        // compared, because WithLf would also change the line breaks that belong to the values.
        FakeSelection s = TrickyFixture();
        EXPECT_EQ(Write(golden.writer, s), golden.expected) << golden.name;
    }
}

// With nothing selected the frame must still be complete: CSV keeps its header line, XML an empty
// root element, HTML and RTF their header row. Plain text has no frame and stays empty.
TEST(SelectionWriters, AnEmptySelectionWritesOnlyTheFixedParts)
{
    for (const Golden& golden : Goldens()) {
        FakeSelection s = Fixture();
        s.selected.clear();
        const std::string written = Write(golden.writer, s);
        // Made a string so that the comparisons below look at the characters; two char pointers
        // would be compared by address.
        const std::string name = golden.name;
        if (name == "text") {
            EXPECT_EQ(written, "");
        } else if (name.rfind("csv", 0) == 0) {
            EXPECT_EQ(written, "Time,Thread Id,Message\r\n");
        } else if (name == "xml") {
            EXPECT_EQ(written, "<?xml version=\"1.0\"?>\r\n<!-- This file was generated by Varnex. -->\r\n"
                               "<LogSnippet numAttributes='4' numEntries='0'>\r\n</LogSnippet>\r\n");
        } else {
            EXPECT_EQ(written.find("12:00"), std::string::npos) << name;
        }
        if (name == "html") {
            // The end of the header row directly before the end of the table proves that no empty
            // data row was written between them.
            EXPECT_NE(written.find("</tr>\r\n\t\t</table><br/>\r\n\t</body>\r\n</html>\r\n"), std::string::npos);
        }
        if (name == "rtf") {
            EXPECT_NE(written.find("\\row\r\n\\pard\\bgdkfdiag"), std::string::npos);
        }
    }
}

TEST(SelectionWriters, HiddenAndReorderedColumns)
{
    FakeSelection s = Fixture();
    // Hiding column 0 also takes away the column that the layout names as its time, so the writers
    // must look at visibility and not just at timeColumn.
    s.layout.columns[0].visible = false;
    s.layout.displayOrder = {2, 0, 1};
    // CSV keeps index order and starts with the first visible column.
    EXPECT_EQ(Write(CsvNormal, s), "Thread Id,Message\r\n7,Start <up> & go\r\n\"8,9\",\"Line1\nLine2 \"\"q\"\"\"\r\n");
    // XML and HTML follow the display order.
    const std::string xml = Write(WriteSelectionXml, s);
    EXPECT_NE(xml.find("<Entry id='0' ThreadId='7' Indent='1'>"), std::string::npos) << xml;
    const std::string html = Write(WriteSelectionHtml, s);
    // The position of a header cell in the text stands for its place on screen: with the order {2,
    // 0, 1} and Time hidden, Message has to come before Thread Id.
    EXPECT_LT(html.find(">Message</font></th>"), html.find(">Thread Id</font></th>"));
    EXPECT_EQ(html.find(">Time</font></th>"), std::string::npos);
    // A hidden message column gives no element text.
    s.layout.columns[2].visible = false;
    EXPECT_NE(Write(WriteSelectionXml, s).find("<Entry id='0' ThreadId='7' Indent='1'/>"), std::string::npos);
}

// The limit concerns the drawn indentation: 30 levels are drawn as 24, which is 24 * 4 = 96
// "&nbsp" in HTML and 24 * 2 = 48 blanks in RTF. XML passes the number on as data and keeps 30.
// The text before and after the blanks is part of the search, so one blank too many or too few
// fails.
TEST(SelectionWriters, IndentationIsClampedTo24Levels)
{
    FakeSelection s = Fixture();
    s.rows[0].indent = 30;
    std::string nbsp;
    for (int i = 0; i < 96; ++i)
        nbsp += "&nbsp";
    EXPECT_NE(Write(WriteSelectionHtml, s).find("color=black>" + nbsp + "Start"), std::string::npos);
    EXPECT_NE(Write(WriteSelectionRtf, s).find("\\pard\\intbl " + std::string(48, ' ') + "Start"), std::string::npos);
    EXPECT_NE(Write(WriteSelectionXml, s).find("Indent='30'"), std::string::npos);
    // With indentation switched off in the layout the message follows its markup directly,
    // although the row still has its 30 levels.
    s.layout.indent = false;
    EXPECT_NE(Write(WriteSelectionHtml, s).find("color=black>Start"), std::string::npos);
    EXPECT_NE(Write(WriteSelectionRtf, s).find("\\pard\\intbl Start"), std::string::npos);
}

// Pins the threshold for the progress window: 1000 entries bring one and 999 do not, with the
// count that is asked for deciding and not the 1500 selected rows.
TEST(SelectionWriters, CountLimitsTheEntriesFromTheTopAndLongWalksShowProgress)
{
    FakeSelection s = Fixture();
    s.rows.assign(1500, Row{{"t", "c", "m"}, 0, RGB(200, 220, 255)});
    s.selected.clear();
    for (int i = 0; i < 1500; ++i)
        s.selected.push_back(i);
    const std::string text = Write(WriteSelectionText, s, 1000);
    // The texts in these rows hold no line break, so the number of LF is the number of entries. In
    // the XML below ids start at 0, hence 999 is the last of 1000.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1000);
    const std::string xml = Write(WriteSelectionXml, s, 1000);
    EXPECT_NE(xml.find("numEntries='1000'"), std::string::npos);
    EXPECT_NE(xml.find("<Entry id='999'"), std::string::npos);
    EXPECT_EQ(xml.find("<Entry id='1000'"), std::string::npos);
    const std::string rtf = Write(WriteSelectionRtf, s, 1000);
    // RTF walks the selection twice, first for the colours and then for the rows, because the
    // colour table stands before the rows that refer to it. The last title recorded is therefore
    // that of the second walk.
    EXPECT_EQ(s.progressTitles.back(), "Step 2 of 2: Formatting selection as rich searchText(rtf).");
    // One colour shared by every row: one table entry.
    EXPECT_NE(rtf.find("\\red200\\green220\\blue255;}"), std::string::npos);
    // The walks of 1000 entries above have left their titles in the list; without clearing them
    // the check for 999 would fail.
    s.progressTitles.clear();
    Write(WriteSelectionHtml, s, 999);
    EXPECT_TRUE(s.progressTitles.empty());
}

TEST(SelectionWriters, ACancelledWalkStillClosesTheDocument)
{
    FakeSelection s = Fixture();
    s.rows.assign(2000, Row{{"t", "c", "m"}, 0, RGB(255, 255, 255)});
    s.selected.clear();
    for (int i = 0; i < 2000; ++i)
        s.selected.push_back(i);
    // Step refuses position 10, so ten entries are written before the walk ends. The closing
    // markup must follow all the same, or a reader could not open the document.
    s.cancelAt = 10;
    const std::string xml = Write(WriteSelectionXml, s);
    EXPECT_NE(xml.find("<Entry id='9'"), std::string::npos);
    EXPECT_EQ(xml.find("<Entry id='10'"), std::string::npos);
    EXPECT_TRUE(EndsWith(xml, "</LogSnippet>\r\n"));
    // RTF: cancelled in the colour pass, no rows at all.
    const std::string rtf = Write(WriteSelectionRtf, s);
    // Searches for the start of a data row with the first row colour. The header row cannot match,
    // as it has a line end between RowStart and its borders and uses colour 2.
    EXPECT_EQ(rtf.find(RowStart + Borders + "\\clcbpat3"), std::string::npos);
    EXPECT_TRUE(EndsWith(rtf, "\\pard\\intbl\\b0\\row\r\n\\pard\\bgdkfdiag\\cfpat2\\shading55295\\par\r\n}\r\n"));
    const std::string html = Write(WriteSelectionHtml, s);
    EXPECT_TRUE(EndsWith(html, "</html>\r\n"));
}

TEST(SelectionWriters, HtmlEscapesTitleHeaderAndCellsWithAmpersands)
{
    FakeSelection s = Fixture();
    s.layout.title = "/logs/a&b<1>.log [Filtered with \"x & y\"]";
    s.layout.columns[0].name = "T<i>me & Date";
    const std::string html = Write(WriteSelectionHtml, s);
    EXPECT_NE(html.find("<caption>Snippet from /logs/a&amp;b&lt;1&gt;.log [Filtered with \"x &amp; y\"]</caption>"),
              std::string::npos);
    EXPECT_NE(html.find(">T&lt;i&gt;me &amp; Date</font></th>"), std::string::npos);
    // The last argument chooses between element text and attribute. The title above keeps its
    // quotes as they are, while in an attribute both kinds must be escaped, as either could end
    // the value. In both, CR is dropped and LF becomes "</br>".
    std::ostringstream attribute;
    WriteHtmlText(attribute, "a'b\"c&\r\n", true);
    EXPECT_EQ(attribute.str(), "a&#39;b&quot;c&amp;</br>");
}

TEST(SelectionWriters, RtfWritesCharactersBeyondAsciiAsUnicodeEscapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain {x} \\ y\r\n", "plain \\{x\\} \\\\ y\\par "},
        {"\xC3\xA9", "\\u233?"},
        {"\xE2\x82\xAC", "\\u8364?"},
        {"\xEF\xBF\xBD", "\\u-3?"},
        {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
        // Bytes that are no UTF-8 as the list reads them.
        {"a\x85"
         "b",
         "a\\u-3?b"},
        {"x\xFFy", "x\\u-3?y"},
        {"\xED\xA0\x80", "\\u-3?\\u-3?\\u-3?"},
        {"\xC3", "\\u-3?"},
    };
    for (const auto& [text, expected] : cases) {
        std::ostringstream out;
        WriteRtfText(out, text.c_str());
        EXPECT_EQ(out.str(), expected) << text;
    }
    FakeSelection s = Fixture();
    s.layout.title = "caf\xC3\xA9";
    EXPECT_NE(Write(WriteSelectionRtf, s).find("Snippet from caf\\u233? \\par"), std::string::npos);
}

// Builds texts from tokens whose escapes are known, so the expected output is the joined escapes.
// This finds a writer whose result for one character depends on its neighbours, or which loses a
// stretch of plain text between two escapes.
TEST(SelectionWriters, HtmlAndRtfEscapesOfRandomTextsAreTheirPartsEscapesJoined)
{
    using testhelpers::EscapeToken;
    const std::vector<EscapeToken> common = {{"<", "&lt;"}, {">", "&gt;"}, {"&", "&amp;"}, {"\n", "</br>"}, {"\r", ""}};
    std::vector<EscapeToken> text = common;
    // Quotes, apostrophes and é map to themselves here: in element text they have to pass through
    // unchanged.
    text.insert(text.end(), {{"\"", "\""}, {"'", "'"}, {"\xC3\xA9", "\xC3\xA9"}});
    std::vector<EscapeToken> attribute = common;
    attribute.insert(attribute.end(), {{"\"", "&quot;"}, {"'", "&#39;"}});
    // A token has to mean the same beside any other one. The lone \x85 does, because no token ends
    // in an unfinished sequence that it could complete. A lone \xC3 would not do: followed by \x85
    // it would become one valid character.
    const std::vector<EscapeToken> rtf = {{"\\", "\\\\"},
                                          {"{", "\\{"},
                                          {"}", "\\}"},
                                          {"\n", "\\par "},
                                          {"\r", ""},
                                          {"\xC3\xA9", "\\u233?"},
                                          {"\xE2\x82\xAC", "\\u8364?"},
                                          {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
                                          {"\x85", "\\u-3?"},
                                          {"\x7F", "\x7F"}};
    // A fixed seed gives the same sequence of numbers in each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        for (const bool inAttribute : {false, true}) {
            const auto [t, escaped] = testhelpers::RandomTokenText(random, inAttribute ? attribute : text, 12);
            std::ostringstream out;
            WriteHtmlText(out, t.c_str(), inAttribute);
            EXPECT_EQ(out.str(), escaped);
        }
        const auto [t, escaped] = testhelpers::RandomTokenText(random, rtf, 12);
        std::ostringstream out;
        WriteRtfText(out, t.c_str());
        EXPECT_EQ(out.str(), escaped);
    }
}

TEST(SelectionWriters, XmlAttributeNamesAreValidAndUnique)
{
    SelectionLayout layout;
    // The order matters, since a later column that collides gets the number: "A B" becomes AB, and
    // the column really named "AB" becomes AB2. "id" and "Indent" collide with the attributes the
    // writer adds itself. Blanks are dropped, other characters that are unfit for a name become
    // "_", and a digit or "-" at the start gets a "_" before it. An empty name would be no XML at
    // all and becomes "_".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Thread Id", "ThreadId"},
        {"id", "id2"},
        {"Indent", "Indent2"},
        {"1st", "_1st"},
        {"a<b>=c", "a_b__c"},
        {"x:y", "x_y"},
        {"", "_"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"A B", "AB"},
        {"AB", "AB2"},
        {"-x", "_-x"},
        {"Message", ""},
    };
    for (const auto& c : cases)
        layout.columns.push_back({c.first, 10, 0, true});
    layout.columns.push_back({"hidden", 10, 0, false});
    for (std::size_t i = 0; i < layout.columns.size(); ++i)
        layout.displayOrder.push_back(int(i));
    // The message column must be the last of the cases, as its index is taken from their number.
    // It gets an empty name because its text goes into the element and not into an attribute. The
    // hidden column added after the cases has none either.
    layout.messageColumn = int(cases.size()) - 1;
    const std::vector<std::string> names = XmlAttributeNames(layout);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(names[i], cases[i].second) << cases[i].first;
    EXPECT_EQ(names.back(), "");
}

// An entry that cannot be read comes first, then a black row: black gets its own entry of the
// colour table, and the row is written on it in white.
TEST(SelectionWriters, RtfKeepsABlackRowAfterAnUnreadableOne)
{
    class FirstUnreadable : public FakeSelection {
    public:
        LogEntry* ReadItem(int item) override { return item == 0 ? nullptr : FakeSelection::ReadItem(item); }
    } s;
    // Assigns just the base part: s takes over the fixture's layout and rows but keeps its own
    // type, and with it the ReadItem that fails for item 0.
    static_cast<FakeSelection&>(s) = Fixture();
    // The unreadable row has a colour of its own, so it would show up in the colour table if the
    // writer counted it.
    s.rows = {{{"t0", "0", "unreadable"}, 0, RGB(10, 10, 10)},
              {{"t1", "1", "black"}, 0, RGB(0, 0, 0)},
              {{"t2", "2", "white"}, 0, RGB(255, 255, 255)}};
    s.selected = {0, 1, 2};
    const std::string rtf = Write(WriteSelectionRtf, s);
    // Black follows the header colour directly, so the unreadable row has left no entry behind.
    // Black is thus index 3 and white index 4, and the two rows below must refer to just these
    // numbers.
    EXPECT_NE(rtf.find("\\red235\\green234\\blue219;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find(RowStart + RtfCells(3) + " \\cf1 t1\\cell"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(RowStart + RtfCells(4) + " \\cf0 t2\\cell"), std::string::npos) << rtf;
}

// What a reader of the XML export finds in one Entry element.
struct ParsedEntry {
    std::map<std::string, std::string> attributes;
    std::string text;
};

// Parses the document with expat; false with the reader's message when it refuses it.
bool ParseXml(const std::string& document, std::vector<ParsedEntry>& entries, std::string& error)
{
    // Expat calls plain functions, so the lambdas below capture nothing and reach this state
    // through the user data pointer. It lives on the stack, which suffices because parsing ends
    // before the function returns.
    struct State {
        std::vector<ParsedEntry>* entries;
        bool inEntry = false;
    } state{&entries};
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto* st = static_cast<State*>(data);
            // The root element, LogSnippet, comes through the same handler and is passed over.
            if (std::string(name) != "Entry")
                return;
            st->inEntry = true;
            ParsedEntry entry;
            // Expat gives names and values in turn, a[0] the name and a[1] its value, with a null
            // pointer after the last pair.
            for (const XML_Char** a = attributes; *a; a += 2)
                entry.attributes[a[0]] = a[1];
            st->entries->push_back(std::move(entry));
        },
        [](void* data, const XML_Char*) { static_cast<State*>(data)->inEntry = false; });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto* st = static_cast<State*>(data);
        // The line ends and blanks between two entries are character data too, and are left out
        // here. The text of one element may arrive in several calls, for example around a
        // character reference, so it is appended and not assigned.
        if (st->inEntry)
            st->entries->back().text.append(text, static_cast<std::size_t>(length));
    });
    const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    // The error and its line are read from the parser, so this has to come before it is freed.
    if (!ok)
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return ok;
}

// What a reader of the XML export finds of a column text: the characters the list shows of it
// (its converter's reading), control characters other than tab, LF and CR as a visible "\x..",
// CR dropped, U+0000 and the non-characters U+FFFE and U+FFFF as U+FFFD; a tab in an attribute
// becomes a blank, as XML readers treat a literal tab there.
std::string ReadBack(const std::string& text, bool inAttribute)
{
    // CR is tested first and the control characters after tab and the replaced ones, since CR, tab
    // and U+0000 also lie below 0x20 and would otherwise come out as "\x..". LF is exempted in
    // that test itself and is kept as it is.
    std::string read;
    for (const wchar_t c : Utf8ToWide(text)) {
        if (c == L'\r')
            continue;
        if (c == L'\t') {
            read += inAttribute ? " " : "\t";
        } else if (c == 0 || c == 0xFFFE || c == 0xFFFF) {
            read += "\xEF\xBF\xBD";
        } else if (c < 0x20 && c != L'\n') {
            // Room for the backslash, the x, two hexadecimal digits and the closing zero: 0x1B
            // gives "\x1B".
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(c));
            read += escape;
        } else {
            read += WideToUtf8(std::wstring(1, c));
        }
    }
    return read;
}

// Rows holding every byte value (alone, and all together), and sequences that are no
// characters, written as XML and read back by a real XML reader.
TEST(SelectionWriters, XmlExportOfEveryByteParsesWithAnXmlReader)
{
    FakeSelection s = Fixture();
    s.rows.clear();
    s.selected.clear();
    std::vector<std::string> expectedTime;
    // Puts the text into three places with different neighbours: alone in an attribute, between
    // brackets in another, and between "<" and "&" in the element text, so that a sequence broken
    // off at its end stands right before a character to be escaped. The index is taken before the
    // row is added, so it is that of the new row, and expectedTime stays in step with the rows.
    const auto add = [&](const std::string& text, const std::string& time) {
        s.selected.push_back(int(s.rows.size()));
        s.rows.push_back({{text, "[" + text + "]", "<" + text + "&"}, 0, RGB(255, 255, 255)});
        expectedTime.push_back(time);
    };
    std::string every;
    // Starts at 1, as the column texts are read as C strings and a zero byte would end them.
    for (int b = 1; b < 256; ++b) {
        const std::string text = "a" + std::string(1, char(b)) + "z";
        add(text, ReadBack(text, true));
        every += char(b);
    }
    add(every + "zzzzz", ReadBack(every + "zzzzz", true));
    // Whole characters stay; the non-characters U+FFFE and U+FFFF give one U+FFFD each, and each
    // longest start of a sequence that breaks off (surrogates, overlong forms, code points past
    // U+10FFFF, a sequence cut short by the end of the text) one U+FFFD.
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> sequences[] = {
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD"},
        {"\xEF\xBF\xBE", r},
        {"\xEF\xBF\xBF", r},
        {"\xED\xA0\x80", r + r + r},
        {"\xC0\x80", r + r},
        {"\xE0\x80\xBC", r + r + r},
        {"\xF4\x90\x80\x80", r + r + r + r},
        {"\xE2\x82", r},
        {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC" + r},
        {"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
    };
    for (const auto& [text, read] : sequences) {
        // Checks the helper against readings written out by hand. The rows above take their
        // expected value from ReadBack alone, so a mistake in it would otherwise go unnoticed.
        ASSERT_EQ(ReadBack(text, true), read);
        add(text, read);
    }

    const std::string xml = Write(WriteSelectionXml, s);
    std::vector<ParsedEntry> entries;
    std::string error;
    // Stops the test when the document is refused or, in the next line, when entries are missing:
    // the loop below pairs entries and rows by index, and that works because each row was selected
    // in order.
    ASSERT_TRUE(ParseXml(xml, entries, error)) << error;
    ASSERT_EQ(entries.size(), s.rows.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::string>& texts = s.rows[i].texts;
        EXPECT_EQ(entries[i].attributes["Time"], expectedTime[i]) << i;
        EXPECT_EQ(entries[i].attributes["ThreadId"], ReadBack(texts[1], true)) << i;
        EXPECT_EQ(entries[i].text, ReadBack(texts[2], false)) << i;
    }
}

// What the list shows of a text: its converter's reading.
std::string AsListShows(const std::string& text)
{
    return WideToUtf8(Utf8ToWide(text));
}

bool WellFormed(const std::string& text)
{
    return IsValidUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), false);
}

// Texts that are no UTF-8 in every column, with a title and a column name that are none either,
// written by each writer: the output is well-formed UTF-8 (RTF pure ASCII, the rest as \uN?),
// and it is byte for byte what the writer makes of the texts the list shows, so each field holds
// those characters and the markup around it stays whole.
TEST(SelectionWriters, TextsThatAreNoUtf8AreWrittenAsTheListShowsThem)
{
    // The raw bytes and, written out by hand, the characters that must be shown for them.
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const std::string r = "\xEF\xBF\xBD";
    // Some literals are split because a hexadecimal escape in C++ takes up all hexadecimal digits
    // that follow: "\xE7" and "ade" in one piece would be read as a single, far too large number.
    // The overlong forms would decode to "<", a quote, a comma or zero in a careless reader; here
    // each of their bytes has to become U+FFFD, so none of them can act as markup or as a
    // separator.
    const Case cases[] = {
        {"Latin-1 words", "M\xFC" "ller caf\xE9 fa\xE7" "ade", "M" + r + "ller caf" + r + " fa" + r + "ade"},
        {"Latin-1 bytes below 0xC0", "25\xB0" "C, 5\xA3", "25" + r + "C, 5" + r},
        {"lone lead byte", "x\xC3 y", "x" + r + " y"},
        {"lone lead byte before markup", "\xE2<b>", r + "<b>"},
        {"cut sequence at the end", "ok \xE2\x82", "ok " + r},
        {"overlong less-than sign", "a\xE0\x80\xBC" "b", "a" + r + r + r + "b"},
        {"overlong quote and comma", "q\xC0\xA2\xC0\xAC", "q" + r + r + r + r},
        {"overlong NUL", "a\xC0\x80" "b", "a" + r + r + "b"},
        {"encoded surrogate", "\xED\xA0\x80" "x", r + r + r + "x"},
        {"whole characters beside a bad byte", "\xF0\x9F\x98\x80\x85{", "\xF0\x9F\x98\x80" + r + "{"},
    };
    FakeSelection raw = Fixture();
    raw.layout.title = "/logs/25\xB0" "C.log";
    raw.layout.columns[2].name = "Temp (\xB0" "C) \xE4hnlich";
    raw.rows.clear();
    raw.selected.clear();
    // Copied after the rows are cleared and before the new ones are added, so both selections
    // share their layout and differ just in the texts, the title and the column name.
    FakeSelection shown = raw;
    shown.layout.title = AsListShows(raw.layout.title);
    shown.layout.columns[2].name = AsListShows(raw.layout.columns[2].name);
    for (const Case& c : cases) {
        // Makes sure that the table agrees with the converter before the writers are compared with
        // it; otherwise a failure below could not be told from a wrong expectation.
        ASSERT_EQ(AsListShows(c.text), c.shown) << c.what;
        raw.selected.push_back(int(raw.rows.size()));
        raw.rows.push_back({{c.text, c.text, c.text}, 0, RGB(255, 255, 255)});
        shown.selected.push_back(int(shown.rows.size()));
        shown.rows.push_back({{c.shown, c.shown, c.shown}, 0, RGB(255, 255, 255)});
    }
    std::map<std::string, std::string> written;
    for (const Golden& golden : Goldens()) {
        const std::string out = Write(golden.writer, raw);
        // Writing the raw bytes must give the same as writing the text already converted. This
        // covers the whole output, the markup included, while the checks after the loop look at
        // single fields.
        EXPECT_EQ(out, Write(golden.writer, shown)) << golden.name;
        if (std::string(golden.name) == "rtf")
            EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char b) { return (unsigned char)b >= 0x80; }), 0);
        else
            EXPECT_TRUE(WellFormed(out)) << golden.name;
        written[golden.name] = out;
    }

    // The fields as the list shows them, each inside its own markup.
    const std::string& html = written["html"];
    EXPECT_NE(html.find("<caption>Snippet from /logs/25" + r + "C.log</caption>"), std::string::npos);
    EXPECT_NE(html.find(">Temp (" + r + "C) " + r + "hnlich</font></th>"), std::string::npos);
    for (const std::string& cell :
         {"color=black>M" + r + "ller caf" + r + " fa" + r + "ade</font></td>",
          "color=black>a" + r + r + r + "b</font></td>", "color=black>" + r + "&lt;b&gt;</font></td>"})
        EXPECT_NE(html.find(cell), std::string::npos) << cell;
    // Counts the ends of the data cells: three columns by ten cases make 30. A broken sequence
    // that swallowed the "<" after it would lower the number. Header cells end in "</th>" and do
    // not count.
    std::size_t cells = 0;
    for (std::size_t at = html.find("</font></td>\r\n"); at != std::string::npos;
         at = html.find("</font></td>\r\n", at + 1))
        ++cells;
    EXPECT_EQ(cells, 3 * std::size(cases));
    const std::string& rtf = written["rtf"];
    EXPECT_NE(rtf.find("Snippet from /logs/25\\u-3?C.log \\par"), std::string::npos);
    EXPECT_NE(rtf.find(" Temp (\\u-3?C) \\u-3?hnlich\\cell"), std::string::npos);
    EXPECT_NE(rtf.find(" M\\u-3?ller caf\\u-3? fa\\u-3?ade\\cell"), std::string::npos);
    EXPECT_NE(rtf.find(" 25\\u-3?C, 5\\u-3?\\cell"), std::string::npos);
    EXPECT_NE(rtf.find(" \\u-10179?\\u-8704?\\u-3?\\{\\cell"), std::string::npos);
    // Overlong forms of a quote and a comma are no quote and no comma: the fields need no quotes.
    const std::string q = "q" + r + r + r + r;
    // The leading "\n" ties the match to the start of a line, so a quote before the first field
    // would be noticed as well.
    EXPECT_NE(written["csv"].find("\n" + q + "," + q + "," + q + "\r\n"), std::string::npos) << written["csv"];
    EXPECT_NE(written["csv C style"].find("\n" + q + "," + q + "," + q + "\r\n"), std::string::npos);
    const std::string ab = "a" + r + r + r + "b";
    EXPECT_NE(written["text"].find("\n" + ab + "[" + ab + "]" + ab + "\r\n"), std::string::npos);
    EXPECT_NE(written["text"].find("\n" + q + "[" + q + "]" + q + "\r\n"), std::string::npos);
    std::vector<ParsedEntry> entries;
    std::string error;
    ASSERT_TRUE(ParseXml(written["xml"], entries, error)) << error;
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].attributes["Time"], cases[i].shown) << cases[i].what;
        EXPECT_EQ(entries[i].attributes["ThreadId"], cases[i].shown) << cases[i].what;
        EXPECT_EQ(entries[i].text, cases[i].shown) << cases[i].what;
    }
}

TEST(SelectionWriters, PlainTextQuotesAContextWithACommaOrQuote)
{
    FakeSelection s = Fixture();
    s.rows[0].texts[1] = "say \"hi\"";
    EXPECT_EQ(Write(WriteSelectionText, s).rfind("12:00:01[\"say \"\"hi\"\"\"]Start <", 0), 0u);
    // An index of -1 says that the layout has no such column. The time and the context then vanish
    // together with the brackets, and just the message is left.
    s.layout.timeColumn = -1;
    s.layout.contextColumn = -1;
    EXPECT_EQ(Write(WriteSelectionText, s), "Start <up> & go\r\nLine1\nLine2 \"q\"\r\n");
}

} // namespace

namespace {

// One item in 97 cannot be read.
class GappySelection : public FakeSelection {
public:
    // Items 13, 110, 207 and so on give null, so a writer meets unreadable entries at changing
    // places within its batches.
    LogEntry* ReadItem(int item) override { return item % 97 == 13 ? nullptr : FakeSelection::ReadItem(item); }
};

GappySelection ManyRows()
{
    GappySelection s;
    // Fills the base part alone, so the object stays a GappySelection and keeps its gaps.
    static_cast<FakeSelection&>(s) = Fixture();
    // The fixed seed makes the rows the same on each call. They can therefore be built anew for
    // the cancelled pass and a failure can be repeated.
    std::mt19937 random(11);
    const char* const pieces[] = {"plain ", "<b>&",     "\"q\",",           "{\\}", "\n",
                                  "\r\n",   "\xC3\xA9", "\xF0\x9F\x98\x80", "\x85", "'"};
    const COLORREF colors[] = {RGB(255, 255, 255), RGB(0, 0, 128), RGB(200, 220, 255), RGB(20, 20, 20)};
    s.rows.clear();
    s.selected.clear();
    for (int i = 0; i < 3000; ++i) {
        Row row;
        for (int c = 0; c < 3; ++c) {
            std::string text;
            // From none to five pieces, so empty texts occur too. The pieces mix characters that
            // some format escapes, line breaks, whole UTF-8 characters and a byte that is none.
            for (int n = int(random() % 6); n > 0; --n)
                text += pieces[random() % std::size(pieces)];
            row.texts.push_back(text);
        }
        // A few texts long enough to end a batch by their size.
        if (i % 700 == 5)
            row.texts[2] = std::string(300 * 1024, 'x');
        // Gives -2 to 27, so the values reach beyond both ends of the 0 to 24 levels that HTML and
        // RTF draw.
        row.indent = int(random() % 30) - 2;
        // Colours in runs, as filters colour neighbouring rows alike.
        row.color = colors[(i / 37) % std::size(colors)];
        s.rows.push_back(row);
        if (i % 11 != 4)
            s.selected.push_back(i);
    }
    return s;
}

struct Threading {
    int workers;
    int batchRows;
};

// The setting is static and so holds for the whole process; the destructor puts both values back
// to -1 even when a test is left early. It does not restore what was there before, so guards must
// follow one another and not be nested.
class ThreadingGuard {
public:
    explicit ThreadingGuard(Threading t) { RowPipeline::SetThreadingForTests(t.workers, t.batchRows); }
    ~ThreadingGuard() { RowPipeline::SetThreadingForTests(-1, -1); }
};

} // namespace

// The output formatted without workers is the standard, and the other settings must match it byte
// for byte. This covers the order of the rows, the ids in the XML, the colour numbers in the RTF
// and the place where a cancelled walk stops.
TEST(SelectionWriters, RowsFormattedOnWorkersMatchRowsFormattedInline)
{
    const std::pair<const char*, Writer> writers[] = {{"text", WriteSelectionText}, {"csv", CsvNormal},
                                                      {"csv c", CsvCStyle},         {"xml", WriteSelectionXml},
                                                      {"html", WriteSelectionHtml}, {"rtf", WriteSelectionRtf}};
    // One worker with single rows makes the most hand-overs; three with batches of 7 and four with
    // 1000 let batches finish out of turn. Of the long texts, those of items 5, 705, 1405 and 2805
    // are selected.
    const Threading threaded[] = {{1, 1}, {3, 7}, {4, 1000}};
    // 2727 of the 3000 rows are selected, so 1500 cancels in the middle of the walk, when batches
    // may still be under way.
    for (const int cancelAt : {-1, 1500}) {
        // The fake source has no locks and reuses one entry for its reads, so it relies on the
        // rows being read on one thread; the workers may just format what was taken from it.
        GappySelection s = ManyRows();
        s.cancelAt = cancelAt;
        for (const auto& [name, writer] : writers) {
            std::string expected;
            {
                // Zero workers and zero rows mean formatting on the calling thread. The braces end
                // this guard before the threaded ones begin, whose settings its destructor would
                // otherwise undo.
                ThreadingGuard inlineOnly({0, 0});
                expected = Write(writer, s, -1, "\n");
            }
            for (const Threading& t : threaded) {
                ThreadingGuard guard(t);
                EXPECT_EQ(Write(writer, s, -1, "\n"), expected)
                    << name << " workers " << t.workers << " rows " << t.batchRows << " cancel " << cancelAt;
            }
        }
    }
}
