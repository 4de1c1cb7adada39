// The view's commands in a frame under Xvfb: copying to the clipboard (read back), the question
// before a large copy, Copy Column, Filter By, the enable rules, the navigation commands'
// settings and reports, and the settings stored when the source closes.

#include "ViewTestFrame.h"

#include "controls/CtrlHtml.h"
#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/Utf8.h"
#include "view/data/SelectionWriters.h"

#include "helpers/StubLogSource.h"
#include "helpers/TempFolder.h"
#include "ui/ClipboardLock.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

namespace {

using uitest::PumpEvents;

// The data behind one entry: its column texts in column order, its entry type and its indent.
// Tests change these fields in place after opening a source, to see what the view makes of the new
// values.
struct NavRow {
    std::vector<std::string> texts;
    int type = 0;
    int indent = 0;
};

// An entry that copies nothing. It points at a row of the source that filled it, so the texts it
// returns are valid just as long as that row and its strings stay unchanged.
class NavEntry : public LogEntry {
public:
    const NavRow* row = nullptr;
    void Clear() override { row = nullptr; }
    const char* GetColumnText(int i) override
    {
        // Without a row, or with a column outside the row's texts, the result is an empty string
        // and not null, so a caller can build a string from it directly.
        return row && i >= 0 && std::size_t(i) < row->texts.size() ? row->texts[std::size_t(i)].c_str() : "";
    }
    const char* GetColumnHtml(int) override { return nullptr; }
    int GetEntryType() override { return row ? row->type : 0; }
    int GetIndent() override { return row ? row->indent : 0; }
    EntryTime GetTime() override { return 0; }
    int GetSequence() override { return 0; }
};

// Time, Thread (the context column) and Message; entry types "Note" and "Error".
class NavSource : public StubLogSource {
public:
    // Entries hold pointers into this vector. Adding or removing rows after ReadEntry could move
    // them and leave such a pointer dangling; tests edit the texts of existing rows instead.
    std::vector<NavRow> rows;
    // Tests set this to -1 to turn the source into one without a context column, which must
    // disable the sibling commands.
    int contextColumn = 1;

    const char* GetTypeName() override { return "NavTest"; }
    const char* GetPath() override { return "/logs/nav.log"; }
    int GetColumnCount() override { return 3; }
    const char* GetColumnName(int i) override
    {
        // The space in "Thread Id" matters to the expected results: a filter writes the name as
        // $(Thread Id) and the CSV header keeps it, while the XML attribute becomes ThreadId.
        static const char* const names[] = {"Time", "Thread Id", "Message"};
        return i >= 0 && i < 3 ? names[i] : "";
    }
    int GetColumnWidth(int) override { return 80; }
    int GetTimeColumn() override { return 0; }
    int GetMessageColumn() override { return 2; }
    int GetContextColumn() override { return contextColumn; }
    LogEntry* CreateEntry() override { return new NavEntry; }
    unsigned GetEntryCount() override { return unsigned(rows.size()); }
    bool ReadEntry(unsigned index, LogEntry* entry, int) override
    {
        // The cast relies on CreateEntry of this same class, which makes a NavEntry. An entry from
        // another source must not be passed in.
        auto* e = static_cast<NavEntry*>(entry);
        // An index past the end leaves the entry without a row and returns false, so a reused
        // entry cannot go on showing the row it held before.
        e->row = index < rows.size() ? &rows[index] : nullptr;
        return e->row != nullptr;
    }
    int GetEntryTypeCount() override { return 2; }
    const char* GetEntryTypeName(int t) override { return t == 0 ? "Note" : "Error"; }
    int CountEntriesOfType(int t) override
    {
        // Counted afresh on each call, so it follows changes to the rows. With the six default
        // rows it gives 2 for type 1 (rows 0 and 3) and 4 for type 0.
        int n = 0;
        for (const NavRow& row : rows)
            n += row.type == t;
        return n;
    }
    // Type 1 is "Error", so the commands that navigate by type look for errors until another type
    // is chosen.
    int GetDefaultNavigationType() override { return 1; }
    bool UseFixedFont() override { return fixedFont; }
    bool fixedFont = false;
};

// Builds rows whose values follow from their index, which lets tests write expected results as
// literals. Row 5, for example, is "12:00:05", "t1", "message <5> & more", type 0 and indent 1.
// Odd rows are on t1 and even rows on t2, each third row from 0 is an error, and indents run 0 to
// 3 and start over.
std::unique_ptr<NavSource> MakeSource(int count = 6)
{
    auto source = std::make_unique<NavSource>();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The message holds <, > and & so that the formats with markup have something to escape.
        // The time's last digit is the index modulo 10, so times repeat from row 10 on.
        source->rows.push_back({{"12:00:0" + std::to_string(i % 10), i % 2 ? "t1" : "t2", "message <" + n + "> & more"},
                                i % 3 == 0 ? 1 : 0,
                                i % 4});
    }
    return source;
}

// Gives each test a fresh frame and replaces the message box by a handler that records the text
// and answers at once, since a real box would wait for a user. Commands and enable queries go to
// the view as events, the way menus send them.
class ViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so it must be replaced before the fixture goes away;
        // TearDown puts the former one back.
        previousBox = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes.push_back(text);
            return boxAnswer;
        });
        frame = new ViewTestFrame;
    }
    void TearDown() override
    {
        // The order matters. The view works on a plain pointer to the source, so it has to let go
        // of it before owned deletes it. Destroy puts off the deletion of a top-level window, and
        // pumping the events lets that happen while the recording handler is still in place.
        frame->CloseSource();
        owned.reset();
        frame->Destroy();
        PumpEvents();
        SetMessageBoxHandler(previousBox);
    }
    TestView& View() { return *frame->view; }
    // The fixture keeps ownership and the caller gets a plain pointer for editing rows later.
    // Assigning to owned deletes the source held before, so a test that opens a second one calls
    // CloseSource first.
    NavSource* Open(std::unique_ptr<NavSource> source)
    {
        NavSource* opened = source.get();
        owned = std::move(source);
        frame->Open(opened);
        // Waits for the frame's report that indexing is done, because the commands under test need
        // the entries to be there.
        EXPECT_TRUE(uitest::PumpUntil([&] { return frame->indexDone > 0; }));
        return opened;
    }
    // Replaces the selection by the given items; an empty list just clears it. The mask covers the
    // selected state alone, so a test that depends on the focused item sets that itself.
    void Select(std::initializer_list<long> items)
    {
        View().ClearSelection();
        for (long item : items)
            View().SetItemState(item, ListStateSelected, ListStateSelected);
    }
    // The command's enabled and checked state as the menus see it.
    std::pair<bool, bool> UpdateOf(int id)
    {
        // A new update event starts as neither enabled nor checked, so a command that no handler
        // answers reads as disabled.
        wxUpdateUIEvent event(id);
        event.SetEventObject(&View());
        View().GetEventHandler()->ProcessEvent(event);
        return {event.GetEnabled(), event.GetChecked()};
    }
    // ProcessEvent runs the handler before it returns, so a test can look at the clipboard, the
    // boxes or the selection on the next line.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&View());
        View().GetEventHandler()->ProcessEvent(event);
    }
    // Runs one of the view's selection writers into a string with CR LF line ends, to give the
    // bytes a copy should hold. The CSV writer takes an extra flag and does not fit this
    // signature, so tests call it directly.
    std::string Written(void (ViewLogFile::*writer)(std::ostream&, int, const char*), int count = -1)
    {
        std::ostringstream out;
        (View().*writer)(out, count, "\r\n");
        return out.str();
    }

    std::unique_ptr<LogSource> owned;
    ViewTestFrame* frame = nullptr;
    MessageBoxHandler previousBox;
    std::vector<std::string> boxes;
    // Boxes are answered Yes unless a test says otherwise. Tests that expect no question check
    // that boxes stayed empty, as the answer alone would hide one.
    int boxAnswer = IDYES;
};

// Reads one format as raw bytes, without any text conversion. A clipboard that cannot be opened,
// or one without the format, gives an empty string, which then fails the comparison with the
// expected bytes.
std::string ClipboardBytes(const wxDataFormat& format)
{
    std::string bytes;
    if (wxTheClipboard->Open()) {
        wxCustomDataObject data(format);
        if (wxTheClipboard->IsSupported(format) && wxTheClipboard->GetData(data))
            bytes.assign(static_cast<const char*>(data.GetData()), data.GetSize());
        wxTheClipboard->Close();
    }
    return bytes;
}

// Reads the HTML form through the toolkit's own data object and returns it as UTF-8, or an empty
// string if there is none.
std::string ClipboardHtml()
{
    std::string html;
    if (wxTheClipboard->Open()) {
        wxHTMLDataObject data;
        if (wxTheClipboard->GetData(data))
            html = ToUtf8(data.GetHTML());
        wxTheClipboard->Close();
    }
    return html;
}

TEST_F(ViewCommandsTest, CopyPlacesHtmlRtfAndTextAndCopyAsOneFormat)
{
    // The clipboard belongs to the whole display, so the lock is taken before anything else and
    // held to the end of the test.
    uitest::ClipboardLock lock;
    Open(MakeSource());
    Select({1, 3});
    // The expected forms are written before the first command, from the same selection. The text
    // is also compared with a literal, so that the comparisons do not rest on the writers alone.
    const std::string text = Written(&ViewLogFile::WriteSelectionText);
    const std::string html = Written(&ViewLogFile::WriteSelectionHtml);
    const std::string rtf = Written(&ViewLogFile::WriteSelectionRtf);
    EXPECT_EQ(text, "12:00:01[t1]message <1> & more\r\n12:00:03[t1]message <3> & more\r\n");

    Command(ID_VIEW_COPY);
    EXPECT_EQ(uitest::ClipboardText(), text);
    EXPECT_EQ(ClipboardHtml(), html);
    EXPECT_EQ(ClipboardBytes(wxDataFormat("text/rtf")), rtf);
    EXPECT_NE(rtf.find("Snippet from /logs/nav.log"), std::string::npos);

    std::ostringstream csv;
    View().WriteSelectionCsv(csv, true, -1, "\r\n");
    Command(ID_VIEW_COPY_AS_CSV);
    EXPECT_EQ(uitest::ClipboardText(), csv.str());
    Command(ID_VIEW_COPY_AS_XML);
    EXPECT_EQ(uitest::ClipboardText(), Written(&ViewLogFile::WriteSelectionXml));
    Command(ID_VIEW_COPY_AS_TEXT);
    EXPECT_EQ(uitest::ClipboardText(), text);
    Command(ID_VIEW_COPY_AS_RTF);
    EXPECT_EQ(ClipboardBytes(wxDataFormat("text/rtf")), rtf);
    Command(ID_VIEW_COPY_AS_HTML);
    EXPECT_EQ(ClipboardHtml(), html);
    EXPECT_TRUE(boxes.empty());
}

// Each form of what a copy placed, as the desktop's clipboard hands it to a program that asks
// for it: a buffer of exactly the size the data object gives, filled by the object. The buffer
// here has guard bytes after that size, which must come back untouched.
struct OfferedForm {
    // Stays empty when the object reports that it could not supply the form.
    std::string bytes;
    bool withinSize = false;
};

// Asks the data object on the clipboard directly, rather than through GetData, because the
// toolkit's reading side would hide a form that writes more than it announced. The result is keyed
// by format name and is empty if nothing was placed.
std::map<std::string, OfferedForm> OfferedForms()
{
    std::map<std::string, OfferedForm> forms;
    wxDataObject* placed = wxTheClipboard->GTKGetDataObject(wxTheClipboard->GTKGetClipboardAtom());
    if (!placed)
        return forms;
    std::vector<wxDataFormat> formats(placed->GetFormatCount(wxDataObject::Get));
    placed->GetAllFormats(formats.data(), wxDataObject::Get);
    for (const wxDataFormat& format : formats) {
        constexpr std::size_t Guard = 16;
        constexpr char Unwritten = '\x5A';
        const std::size_t size = placed->GetDataSize(format);
        // Everything is filled with a known byte first. If a form announces 17 bytes, the buffer
        // has 33, and a changed byte from index 17 on proves that the object wrote too far. An
        // overrun of up to 16 bytes stays inside the buffer.
        std::vector<char> buffer(size + Guard, Unwritten);
        OfferedForm& form = forms[ToUtf8(format.GetId())];
        // A form that cannot be had (text the locale's encoding cannot hold) is written nowhere.
        if (placed->GetDataHere(format, buffer.data()))
            form.bytes.assign(buffer.data(), size);
        form.withinSize =
            std::all_of(buffer.begin() + std::ptrdiff_t(size), buffer.end(), [](char c) { return c == Unwritten; });
    }
    return forms;
}

TEST_F(ViewCommandsTest, EveryFormOfACopyFillsExactlyTheSizeItGives)
{
    uitest::ClipboardLock lock;
    NavSource* source = Open(MakeSource(4));
    // The text has 13 characters but 17 bytes in UTF-8: two letters take 2 bytes each and the euro
    // sign takes 3. A size counted in characters would therefore come out too small. Row 1 is part
    // of each selection below.
    source->rows[1].texts[2] = "M\xC3\xBCller caf\xC3\xA9 \xE2\x82\xAC";
    const std::string html = "text/html";
    const std::string rtf = "text/rtf";
    const std::string utf8 = "UTF8_STRING";
    for (const std::vector<long>& rows : std::vector<std::vector<long>>{{1}, {0, 1, 3}, {0, 1, 2, 3}}) {
        SCOPED_TRACE(rows.size());
        View().ClearSelection();
        for (long item : rows)
            View().SetItemState(item, ListStateSelected, ListStateSelected);
        // A command and the exact bytes expected for each format it must offer. Other formats may
        // be offered as well; those are checked for their size alone.
        struct Case {
            int command;
            std::map<std::string, std::string> expected;
        };
        std::ostringstream csv;
        View().WriteSelectionCsv(csv, true, -1, "\r\n");
        std::string column;
        // Puts the line end before each text but the first, so three rows give two line ends and
        // nothing follows the last.
        for (long item : rows)
            column += (column.empty() ? "" : "\r\n") + source->rows[std::size_t(item)].texts[2];
        const std::string text = Written(&ViewLogFile::WriteSelectionText);
        const Case cases[] = {
            {ID_VIEW_COPY,
             {{html, Written(&ViewLogFile::WriteSelectionHtml)},
              {rtf, Written(&ViewLogFile::WriteSelectionRtf)},
              {utf8, text}}},
            {ID_VIEW_COPY_AS_HTML, {{html, Written(&ViewLogFile::WriteSelectionHtml)}}},
            {ID_VIEW_COPY_AS_RTF, {{rtf, Written(&ViewLogFile::WriteSelectionRtf)}}},
            {ID_VIEW_COPY_AS_TEXT, {{utf8, text}}},
            {ID_VIEW_COPY_AS_CSV, {{utf8, csv.str()}}},
            {ID_VIEW_COPY_AS_XML, {{utf8, Written(&ViewLogFile::WriteSelectionXml)}}},
            {ID_VIEW_COPY_COLUMN_FIRST + 2, {{utf8, column}}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            Command(c.command);
            const std::map<std::string, OfferedForm> forms = OfferedForms();
            for (const auto& [format, bytes] : c.expected) {
                // Stops here if the format is absent, because the at() calls after it would throw.
                ASSERT_TRUE(forms.count(format)) << format;
                EXPECT_EQ(forms.at(format).bytes, bytes) << format;
            }
            // The plain text form too (in the locale's encoding), and any other form offered.
            for (const auto& [format, form] : forms)
                EXPECT_TRUE(form.withinSize) << format << " wrote past the size it gave";
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewCommandsTest, MoreThanAThousandAskFirstAndCopyColumnTakesEveryRow)
{
    uitest::ClipboardLock lock;
    Open(MakeSource(1500));
    View().SelectAllItems();
    // Takes rows 1001 to 1499 out of the selection, which leaves rows 0 to 1000: 1001 entries, one
    // more than a copy allows.
    for (long item = 1001; item < 1500; ++item)
        View().SetItemState(item, 0, ListStateSelected);
    ASSERT_EQ(View().GetSelectedCount(), 1001);

    // Marks the clipboard so that a refused copy can be told from one that placed something.
    uitest::SetClipboardText("before");
    boxAnswer = IDNO;
    Command(ID_VIEW_COPY);
    // Answering No brings a second box, the hint about saving to a file. Answering Yes, further
    // down, shows the question alone.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "1,001 entries are selected and a maximum of 1000 entries can be copied at one time.\n"
                        "Do you want to continue with the first 1000 entries?");
    EXPECT_EQ(boxes[1], "You may save your selection as a file from the 'File' menu.");
    EXPECT_EQ(uitest::ClipboardText(), "before");

    boxes.clear();
    boxAnswer = IDYES;
    Command(ID_VIEW_COPY_AS_TEXT);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string copied = uitest::ClipboardText();
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 1000);
    // The last entry copied is row 999, the thousandth. Its line is 34 bytes long: 8 for the time,
    // 4 for the thread in brackets, 20 for the message and 2 for CR LF. Finding it at size minus
    // 34 shows that nothing follows it.
    EXPECT_EQ(copied.rfind("12:00:09[t1]message <999> & more\r\n"), copied.size() - 34);

    // Copy Column: every selected row, CR LF between them and none after the last.
    boxes.clear();
    View().SelectAllItems();
    Command(ID_VIEW_COPY_COLUMN_FIRST + 2);
    const std::string column = uitest::ClipboardText();
    // 1500 rows with a line end between them make 1499, which shows that the limit of 1000 does
    // not apply to this command.
    EXPECT_EQ(std::count(column.begin(), column.end(), '\n'), 1499);
    EXPECT_EQ(column.rfind("message <0> & more\r\nmessage <1> & more\r\n", 0), 0u);
    const std::string last = "\r\nmessage <1499> & more";
    EXPECT_EQ(column.rfind(last), column.size() - last.size());
    // The first column's item has the submenu placeholder's id and copies too.
    Select({1, 3});
    Command(ID_VIEW_COPY_COLUMN_FIRST);
    EXPECT_EQ(uitest::ClipboardText(), "12:00:01\r\n12:00:03");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewCommandsTest, CopyColumnKeepsCharactersBeyondAsciiAndMarksBytesThatAreNoUtf8)
{
    uitest::ClipboardLock lock;
    NavSource* source = Open(MakeSource(3));
    // Characters of two, three and four bytes. The four-byte one lies beyond U+FFFF, so it would
    // break if it were handled as a single 16-bit unit.
    source->rows[0].texts[2] = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    View().SelectAllItems();
    Command(ID_VIEW_COPY_COLUMN_FIRST + 2);
    EXPECT_EQ(uitest::ClipboardText(), "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nmessage <1> & more\r\nmessage <2> & more");
    // Bytes that are no UTF-8 read as the list reads them, each part one U+FFFD: a character cut
    // by the end of its text, and a byte that starts none, take neither the letters after them,
    // the line end nor the next row along.
    source->rows[1].texts[2] = "cut \xE2\x82";
    Command(ID_VIEW_COPY_COLUMN_FIRST + 2);
    EXPECT_EQ(uitest::ClipboardText(), "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\ncut \xEF\xBF\xBD\r\nmessage <2> & more");
    source->rows[1].texts[2] = "bad \xFF bytes";
    Command(ID_VIEW_COPY_COLUMN_FIRST + 2);
    EXPECT_EQ(uitest::ClipboardText(),
              "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nbad \xEF\xBF\xBD bytes\r\nmessage <2> & more");
    EXPECT_TRUE(boxes.empty());
}

// Latin-1 texts, as a log written in another code page holds them, and a line cut inside a
// character: the list shows every letter, each byte that is no UTF-8 as U+FFFD, as the Message
// pane does; Copy and each Copy As hold the characters the list shows in those rows, as
// well-formed UTF-8 (RTF as \uN? escapes), with the markup around each text whole.
TEST_F(ViewCommandsTest, CopiesOfTextsThatAreNoUtf8HoldWhatTheListShows)
{
    uitest::ClipboardLock lock;
    auto made = MakeSource(3);
    // The literals here are split after some escapes because a hex escape takes in each hex digit
    // that follows: without the break, the letters of "ade" would become part of \xE7. The same
    // holds for the C after \xB0 in the next row.
    made->rows[1].texts = {"12:00:01", "t\xB0",
                           "2026-12-15 10:00:01 M\xFCller caf\xE9 fa\xE7"
                           "ade entry 1"};
    made->rows[2].texts = {"12:00:02", "t2",
                           "25\xB0"
                           "C <b> \xE2<i> caf\xE9 ok \xE2\x82"};
    Open(std::move(made));
    const std::string r = "\xEF\xBF\xBD";
    // Holds six texts, three per row: indexes 0 to 2 are row 1 and 3 to 5 are row 2. The message
    // of a row is thus at 3 * (item - 1) + 2.
    std::vector<std::string> listed;
    for (long item : {1, 2}) {
        for (int column = 0; column < 3; ++column)
            listed.push_back(ToUtf8(View().GetItemText(item, column)));
    }
    ASSERT_EQ(listed[1], "t" + r);
    ASSERT_EQ(listed[2], "2026-12-15 10:00:01 M" + r + "ller caf" + r + " fa" + r + "ade entry 1");
    ASSERT_EQ(listed[3 + 1], "t2");
    // Two of the bytes, \xE2 before "<i>" and \xE9 before a space, announce a longer character
    // that does not come. Each turns into one U+FFFD and the "<" or space after it must survive;
    // the two bytes cut off at the end give one U+FFFD together.
    ASSERT_EQ(listed[3 + 2], "25" + r + "C <b> " + r + "<i> caf" + r + " ok " + r);
    // The Message pane shows the same texts.
    for (long item : {1, 2}) {
        View().GoToEntry(unsigned(item), true);
        EXPECT_EQ(frame->preview->GetHtmlView()->GetText(false), listed[std::size_t(3 * (item - 1) + 2)]);
    }

    // GoToEntry above moved the selection, so it is set again before copying.
    Select({1, 2});
    const auto wellFormed = [](const std::string& text) {
        return IsValidUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), false);
    };
    // Escapes angle brackets as the HTML copy does, so "<b>" becomes "&lt;b&gt;". The search
    // resumes at the replaced position, which is fine because the replacement holds neither
    // bracket. Ampersands are left alone, as the listed texts have none.
    const auto escaped = [](std::string text) {
        for (std::size_t at = text.find_first_of("<>"); at != std::string::npos; at = text.find_first_of("<>", at))
            text.replace(at, 1, text[at] == '<' ? "&lt;" : "&gt;");
        return text;
    };

    Command(ID_VIEW_COPY);
    const std::string html = ClipboardHtml();
    EXPECT_TRUE(wellFormed(html));
    // The message cells begin with the indent's "&nbsp".
    for (const std::string& text : listed)
        EXPECT_NE(html.find(escaped(text) + "</font></td>\r\n"), std::string::npos) << text;
    EXPECT_NE(html.find("color=black>t" + r + "</font></td>\r\n"), std::string::npos);
    const std::string text = uitest::ClipboardText();
    EXPECT_EQ(text, listed[0] + "[" + listed[1] + "]" + listed[2] + "\r\n" + listed[3] + "[" + listed[4] + "]" +
                        listed[5] + "\r\n");
    const std::string rtf = ClipboardBytes(wxDataFormat("text/rtf"));
    EXPECT_EQ(std::count_if(rtf.begin(), rtf.end(), [](char b) { return (unsigned char)b >= 0x80; }), 0);
    // RTF writes a character as a signed 16-bit number, so U+FFFD, 65533, becomes 65533 - 65536 =
    // -3. The question mark is what a reader without Unicode support shows instead. Matching up to
    // \cell proves that the markup after the text is whole.
    EXPECT_NE(rtf.find(" t\\u-3?\\cell"), std::string::npos);
    EXPECT_NE(rtf.find(" 2026-12-15 10:00:01 M\\u-3?ller caf\\u-3? fa\\u-3?ade entry 1\\cell"), std::string::npos);
    EXPECT_NE(rtf.find(" 25\\u-3?C <b> \\u-3?<i> caf\\u-3? ok \\u-3?\\cell"), std::string::npos);

    Command(ID_VIEW_COPY_AS_HTML);
    EXPECT_EQ(ClipboardHtml(), html);
    Command(ID_VIEW_COPY_AS_XML);
    const std::string xml = uitest::ClipboardText();
    EXPECT_TRUE(wellFormed(xml));
    EXPECT_NE(xml.find(" Time='12:00:01' ThreadId='t" + r + "' Indent='1'>" + listed[2] + "</Entry>"),
              std::string::npos)
        << xml;
    Command(ID_VIEW_COPY_AS_CSV);
    EXPECT_EQ(uitest::ClipboardText(),
              "Time,Thread Id,Message\r\n12:00:01,t" + r + "," + listed[2] + "\r\n12:00:02,t2," + listed[5] + "\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewCommandsTest, EnableRulesFollowItemsSelectionAndColumns)
{
    NavSource* source = Open(MakeSource());
    // With nothing selected, the commands that act on entries are off, while Select All and the
    // search for the first entry of a type need no starting point and stay on.
    Select({});
    EXPECT_TRUE(UpdateOf(ID_VIEW_SELECT_ALL).first);
    EXPECT_FALSE(UpdateOf(ID_VIEW_COPY).first);
    EXPECT_FALSE(UpdateOf(ID_VIEW_COPY_AS_XML).first);
    EXPECT_FALSE(UpdateOf(ID_VIEW_NEXT_SIBLING).first);
    EXPECT_FALSE(UpdateOf(ID_VIEW_FILTER_BY_FIRST + 1).first);
    EXPECT_TRUE(UpdateOf(ID_VIEW_TYPE_FIRST).first);
    EXPECT_FALSE(UpdateOf(ID_VIEW_SORT_FILTER).first);
    EXPECT_TRUE(UpdateOf(ID_VIEW_INDENTING).second);

    Select({2});
    EXPECT_TRUE(UpdateOf(ID_VIEW_COPY).first);
    EXPECT_TRUE(UpdateOf(ID_VIEW_ENTRY_DETAILS).first);
    EXPECT_TRUE(UpdateOf(ID_VIEW_COPY_COLUMN_FIRST).first);
    EXPECT_TRUE(UpdateOf(ID_VIEW_NEXT_PARENT).first);
    EXPECT_TRUE(UpdateOf(ID_VIEW_FILTER_BY_FIRST + 1).first);
    // Emptying the thread of the selected row leaves nothing to filter by or copy in that column,
    // so both of its items must turn off although the row is still selected.
    source->rows[2].texts[1].clear();
    View().Refresh();
    EXPECT_FALSE(UpdateOf(ID_VIEW_FILTER_BY_FIRST + 1).first);
    EXPECT_FALSE(UpdateOf(ID_VIEW_COPY_COLUMN_FIRST + 1).first);
    // The type drop-down's items: enabled for types with entries, ticked for the current one.
    EXPECT_EQ(UpdateOf(ID_VIEW_FIND_TYPE_FIRST + 1), std::make_pair(true, true));
    EXPECT_EQ(UpdateOf(ID_VIEW_FIND_TYPE_FIRST), std::make_pair(true, false));

    Command(ID_VIEW_INDENTING);
    EXPECT_FALSE(View().GetIndenting());
    EXPECT_FALSE(UpdateOf(ID_VIEW_INDENTING).second);

    source->contextColumn = -1;
    EXPECT_FALSE(UpdateOf(ID_VIEW_NEXT_SIBLING).first);
}

TEST_F(ViewCommandsTest, FilterByAppliesEachDistinctValueOnce)
{
    Open(MakeSource());
    Select({1, 2, 3});
    Command(ID_VIEW_FILTER_BY_FIRST + 1);
    ASSERT_EQ(frame->quickFilters.size(), 1u);
    // Rows 1, 2 and 3 are on t1, t2 and t1. The repeated t1 is dropped, and the values keep the
    // order in which they first appear.
    EXPECT_EQ(frame->quickFilters[0], "$(Thread Id) == \"t1\"\n OR $(Thread Id) == \"t2\"\n");
    Select({});
    Command(ID_VIEW_FILTER_BY_FIRST + 2);
    // With no entry selected the command still reports a filter, an empty one.
    EXPECT_EQ(frame->quickFilters.back(), "");

    std::vector<std::string> labels;
    Select({0, 1});
    View().GetColumnMenuLabels(labels);
    EXPECT_EQ(labels, (std::vector<std::string>{"Time:  {12:00:00, 12:00:01...}", "Thread Id:  {t2, t1...}",
                                                "Message:  {message <0> & more, message <1> & more...}"}));
}

// Ctrl with a navigation key moves the focus off the selection: the panes and the status bar
// then show the focused entry, and Filter By offers and applies its values. Copy Column still
// reads the selection it copies.
TEST_F(ViewCommandsTest, FilterByReadsTheFocusedEntryOnceTheFocusLeftTheSelection)
{
    NavSource* source = Open(MakeSource());
    // Row 5 gets an empty thread so that focus and selection lead to different answers: the
    // focused row has no thread to filter by, while the selected row 3 has one to copy.
    source->rows[5].texts[1].clear();
    View().Refresh();
    Select({3});
    View().SetItemState(5, ListStateFocused, ListStateFocused);
    ASSERT_EQ(View().GetSelectedCount(), 1);
    std::vector<std::string> labels;
    View().GetColumnMenuLabels(labels);
    EXPECT_EQ(labels[0], "Time:  12:00:05");
    EXPECT_FALSE(UpdateOf(ID_VIEW_FILTER_BY_FIRST + 1).first);
    EXPECT_TRUE(UpdateOf(ID_VIEW_COPY_COLUMN_FIRST + 1).first);
    // With false as the second argument the labels come from the selection, here row 3, instead of
    // the focused row 5.
    View().GetColumnMenuLabels(labels, false);
    EXPECT_EQ(labels[0], "Time:  12:00:03");

    View().SetItemState(0, ListStateFocused, ListStateFocused);
    View().GetColumnMenuLabels(labels);
    EXPECT_EQ(labels[1], "Thread Id:  t2");
    EXPECT_TRUE(UpdateOf(ID_VIEW_FILTER_BY_FIRST + 1).first);
    Command(ID_VIEW_FILTER_BY_FIRST + 1);
    ASSERT_FALSE(frame->quickFilters.empty());
    EXPECT_EQ(frame->quickFilters.back(), "$(Thread Id) == \"t2\"\n");

    // The focus within the selection: every selected entry, as before.
    Select({0, 1});
    View().SetItemState(1, ListStateFocused, ListStateFocused);
    View().GetColumnMenuLabels(labels);
    EXPECT_EQ(labels[1], "Thread Id:  {t2, t1...}");
}

// Rows 0 to 5: threads t2, t1, t2, t1, t2, t1; indents 0, 1, 2, 3, 0, 1; rows 0 and 3 are
// errors (the navigation type).
TEST_F(ViewCommandsTest, NavigationByTypeAndContextFindsItsEntries)
{
    Open(MakeSource());
    // A search of the user's own, set up beforehand. The navigation commands search too, and each
    // case checks that they leave these settings alone.
    View().GetFindSettings().text = "user text";
    View().GetFindSettings().column = 2;
    struct Case {
        std::vector<long> selected;
        int command;
        std::vector<long> expected;
        const char* status;
    };
    // A sibling is the next entry of the same thread that is not indented deeper: from row 1 (t1,
    // indent 1) row 3 is passed over for its indent of 3 and row 5 is taken. A parent must be less
    // indented, so row 3 leads up to row 1. Searches do not wrap; with no match the selection
    // stays and the status bar says why. The KEEP commands add the entry found to the selection.
    const Case cases[] = {
        {{}, ID_VIEW_TYPE_FIRST, {0}, ""},
        {{4}, ID_VIEW_TYPE_FIRST, {0}, ""},
        {{}, ID_VIEW_TYPE_LAST, {3}, ""},
        {{0}, ID_VIEW_TYPE_NEXT, {3}, ""},
        {{3}, ID_VIEW_TYPE_NEXT, {3}, "Message type 'Error' not found."},
        {{3}, ID_VIEW_TYPE_PREVIOUS, {0}, ""},
        {{0}, ID_VIEW_TYPE_PREVIOUS, {0}, "Message type 'Error' not found."},
        {{}, ID_VIEW_TYPE_PREVIOUS, {3}, ""},
        {{}, ID_VIEW_TYPE_NEXT, {0}, ""},
        {{1}, ID_VIEW_NEXT_SIBLING, {5}, ""},
        {{1}, ID_VIEW_NEXT_CHILD, {3}, ""},
        {{3}, ID_VIEW_PREV_PARENT, {1}, ""},
        {{2}, ID_VIEW_PREV_SIBLING, {0}, ""},
        {{5}, ID_VIEW_NEXT_PARENT, {5}, "Match not found: \"t1 \" in Thread Id, Match Case, Whole Word"},
        {{4}, ID_VIEW_PREV_PARENT, {4}, "At top level"},
        {{1}, ID_VIEW_NEXT_SIBLING_KEEP, {1, 5}, ""},
        {{3, 4}, ID_VIEW_PREV_PARENT_KEEP, {1, 3, 4}, ""},
        {{}, ID_VIEW_NEXT_SIBLING, {}, ""},
    };
    for (const Case& c : cases) {
        View().ClearSelection();
        for (long item : c.selected)
            View().SetItemState(item, ListStateSelected, ListStateSelected);
        // Cleared for each case, so that a message left by the case before cannot pass for this
        // one's.
        frame->statusText.clear();
        Command(c.command);
        std::vector<long> selected;
        for (long item = View().GetNextItem(-1, ListNextSelected); item >= 0;
             item = View().GetNextItem(item, ListNextSelected))
            selected.push_back(item);
        EXPECT_EQ(selected, c.expected) << "command " << c.command << " from " << c.selected.size();
        // Found entries are only selected: no "Found" report, the selection's own status text.
        if (*c.status)
            EXPECT_EQ(frame->statusText, c.status) << "command " << c.command;
        else
            EXPECT_EQ(frame->statusText.find("Found"), std::string::npos) << frame->statusText;
        // The user's own search is left as it was.
        EXPECT_EQ(View().GetFindSettings().text, "user text");
        EXPECT_EQ(View().GetFindSettings().column, 2);
    }
    // The last case has no selection and starts no search, so this still describes the one before
    // it. That one started from row 3, on t1 with indent 3, and a parent's indent can be 2 at
    // most.
    const FindSettings& parent = View().GetLastNavigation();
    EXPECT_EQ(parent.text, "t1");
    EXPECT_EQ(parent.maximumIndent, 2);
    EXPECT_TRUE(parent.searchUp && parent.matchCase && parent.wholeWord && !parent.wrapSearch);
}

TEST_F(ViewCommandsTest, SettingsAreStoredWhenTheSourceCloses)
{
    Open(MakeSource());
    View().SetIndenting(false);
    View().SetFonts("Mono Face", 80, "Prop Face", 95);
    // Sizes are in tenths of a point, and the 80 given is kept as 85. The font settings are in the
    // profile already, before the source closes.
    EXPECT_EQ(View().GetMonoFontSize(), 85);
    EXPECT_EQ(GetProfileInt("Settings", "Monospaced Font Size", 0), 85);
    EXPECT_EQ(GetProfileString("Settings", "Proportion Font Name"), "Prop Face");
    frame->CloseSource();
    EXPECT_EQ(GetProfileString("Settings", "Indent"), "N");
    EXPECT_EQ(GetProfileString("Settings", "Outline"), "N");
    // The default of -5 is no entry type, so a missing setting cannot pass for the stored one.
    EXPECT_EQ(GetProfileInt("Sources\\NavTest", "Navigation Type", -5), 1);
    EXPECT_NE(GetProfileString("Sources\\NavTest", "Column Order").find("Thread Id"), std::string::npos);
    // The next source reads them back.
    Open(MakeSource());
    EXPECT_FALSE(View().GetIndenting());
    EXPECT_EQ(View().GetPropFontName(), "Prop Face");
    // Turned on again because closing the source in TearDown stores the setting, and the next
    // source to open reads it.
    View().SetIndenting(true);
}

// A fixed-font source's font dialog lists fixed-width faces only; 8 points become 8.5 in the
// list while the settings keep 8.
TEST_F(ViewCommandsTest, FormatFontOfAFixedFontSourceOffersFixedWidthFaces)
{
    auto made = MakeSource();
    made->fixedFont = true;
    Open(std::move(made));
    // The fixed-width faces according to the toolkit, to hold against the dialog's list. A display
    // without one leaves nothing to compare, so the test is skipped.
    const wxArrayString fixedFaces = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, true);
    if (fixedFaces.empty())
        GTEST_SKIP() << "no fixed-width face on this display";
    std::vector<std::string> listed;
    wxTimer answer;
    // The command does not return while its modal dialog is open, so the dialog is answered from a
    // timer that runs in the dialog's own event loop. It fires every 50 ms until it finds a modal
    // dialog, notes the faces listed, picks the first one and a size of 8, and closes with OK.
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || !dialog->IsModal())
                continue;
            for (wxWindow* child : dialog->GetChildren()) {
                if (auto* faces = dynamic_cast<wxListBox*>(child)) {
                    for (unsigned i = 0; i < faces->GetCount(); ++i)
                        listed.push_back(ToUtf8(faces->GetString(i)));
                    faces->SetSelection(0);
                }
                if (auto* size = dynamic_cast<wxSpinCtrlDouble*>(child))
                    size->SetValue(8.0);
            }
            // Stopped before the dialog ends, so that it cannot fire again and answer a second
            // time.
            answer.Stop();
            dialog->EndModal(wxID_OK);
        }
    });
    // Has to start before the command, which blocks until the timer has closed the dialog.
    answer.Start(50);
    Command(ID_VIEW_FORMAT_FONT);
    // Guards the listed[0] below and shows that the dialog did open and was filled.
    ASSERT_FALSE(listed.empty());
    for (const std::string& face : listed)
        EXPECT_NE(fixedFaces.Index(ToWxString(face)), wxNOT_FOUND) << face;
    EXPECT_EQ(View().GetMonoFontName(), listed[0]);
    EXPECT_EQ(View().GetMonoFontSize(), 85);
    EXPECT_EQ(GetProfileInt("Settings", "Monospaced Font Size", 0), 8);
}

TEST_F(ViewCommandsTest, ASavedSelectionStreamsToItsFileWithCrLf)
{
    testhelpers::TempFolder folder;
    Open(MakeSource());
    Select({0, 5});
    const std::string path = folder.Path() + "/saved.xml";
    AtomicFileWriter file;
    ASSERT_TRUE(file.Create(path, AtomicFileWriter::Mode::Text));
    // The writer gets a bare LF here, while Written uses CR LF. The file's bytes match all the
    // same because the stream in text mode turns each LF into CR LF; passing CR LF here would
    // double the CR.
    View().WriteSelectionXml(file.Stream(), -1, "\n");
    // The file has to be committed before it is read back under its final path.
    ASSERT_TRUE(file.Commit());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, Written(&ViewLogFile::WriteSelectionXml));
    EXPECT_NE(bytes.find("<Entry id='1' Time='12:00:05' ThreadId='t1' Indent='1'>message &lt;5&gt; &amp; more"),
              std::string::npos);
}

} // namespace
