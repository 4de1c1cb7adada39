// The HTML control's text: right-to-left runs in their order, long lines laid out once and drawn
// where they are seen, the frame's keys while the page has the focus, the marked line's top.

#include "controls/CtrlHtml.h"
#include "controls/CommandId.h"

#include "ui/ClipboardLock.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/accel.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <map>

namespace {

using uitest::PumpEvents;

class CtrlHtmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame();
        panel = new wxPanel(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(600, 300));
        html = new CtrlHtml;
        ASSERT_TRUE(html->Create(panel));
        html->SetSize(0, 0, 600, 300);
        PumpEvents();
    }
    void Page(const std::string& page)
    {
        html->SetHtml(page);
        PumpEvents();
    }
    // The page's pixels inside area (page pixels), drawn as painting draws them.
    wxImage Render(const wxRect& area)
    {
        wxBitmap bitmap(area.width, area.height);
        {
            wxMemoryDC dc(bitmap);
            dc.SetDeviceOrigin(-area.x, -area.y);
            html->Draw(dc, area);
        }
        return bitmap.ConvertToImage();
    }
    static int Count(const wxImage& image, const wxColour& colour, const wxRect& area)
    {
        int n = 0;
        for (int y = std::max(0, area.y); y < std::min(image.GetHeight(), area.GetBottom() + 1); ++y)
            for (int x = std::max(0, area.x); x < std::min(image.GetWidth(), area.GetRight() + 1); ++x)
                n += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
        return n;
    }
    // The rightmost column with anything but the white background in rows [top, bottom).
    static int InkRight(const wxImage& image, int top, int bottom)
    {
        for (int x = image.GetWidth() - 1; x >= 0; --x)
            for (int y = top; y < bottom; ++y)
                if (image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255)
                    return x;
        return -1;
    }
    static bool SamePixel(const wxImage& a, const wxImage& b, int x, int y)
    {
        return a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
               a.GetBlue(x, y) == b.GetBlue(x, y);
    }
    uitest::FramePtr frame;
    wxPanel* panel = nullptr;
    CtrlHtml* html = nullptr;
};

std::string Pre(const std::string& body)
{
    return "<html><body bgcolor='#ffffff'><pre>" + body + "</pre></body></html>";
}

TEST_F(CtrlHtmlTest, RightToLeftTextAfterAColouredTokenKeepsItsPlace)
{
    // A line shows its head exactly as the head alone shows: what follows a right-to-left word
    // comes after it, and the blank before it stays.
    const struct {
        const char* line;
        const char* head;
    } cases[] = {
        {"<span style='color:#0000ff'>x:</span> \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D and more words",
         "<span style='color:#0000ff'>x:</span> \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"<b>42</b> \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 "
         "then text",
         "<b>42</b> \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"},
        {"<span style='color:#a31515'>'quoted'</span>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D then more",
         "<span style='color:#a31515'>'quoted'</span>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
    };
    const wxRect area(0, 0, 600, 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Page(Pre(c.head));
        const int top = html->PositionOf(0).y;
        const int bottom = html->PositionOf(0).y + 16;
        const wxImage head = Render(area);
        Page(Pre(c.line));
        const wxImage line = Render(area);
        const int headRight = InkRight(head, top, bottom);
        ASSERT_GT(headRight, 20);
        int differ = 0;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x <= headRight + 1; ++x)
                differ += !SamePixel(head, line, x, y);
        EXPECT_EQ(differ, 0);
        EXPECT_GT(InkRight(line, top, bottom), headRight + 20);
    }
}

TEST_F(CtrlHtmlTest, ASelectionIsALogicalRangeDrawnInPieces)
{
    uitest::ClipboardLock lock;
    Page(Pre("<span style='color:#0000ff'>x:</span> \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D and more words"));
    const std::wstring& text = html->GetPage().text;
    ASSERT_EQ(text, L"x: \u05e9\u05dc\u05d5\u05dd and more words");
    // The Hebrew word runs right to left: the leading edge of each letter (its right side)
    // lies left of the one before it, and the word sits between "x: " and " and".
    const int shin = html->PositionOf(3).x;
    const int lamed = html->PositionOf(4).x;
    const int vav = html->PositionOf(5).x;
    const int mem = html->PositionOf(6).x;
    const int after = html->PositionOf(7).x;
    const int and_ = html->PositionOf(8).x;
    EXPECT_GT(shin, lamed);
    EXPECT_GT(lamed, vav);
    EXPECT_GT(vav, mem);
    EXPECT_GT(mem, html->PositionOf(2).x);
    EXPECT_EQ(after, shin);
    EXPECT_GT(and_, after);

    // The last two letters and " an": the left of the word and the right of it, not its middle.
    html->Select(5, 10);
    EXPECT_EQ(html->GetText(true), "\xD7\x95\xD7\x9D an");
    const int top = html->PositionOf(0).y;
    const wxImage image = Render(wxRect(0, 0, 600, 40));
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    EXPECT_GT(Count(image, highlight, wxRect(mem - 3, top, 3, 12)), 0);
    EXPECT_EQ(Count(image, highlight, wxRect(vav + 1, top, shin - vav - 2, 12)), 0);
    EXPECT_GT(Count(image, highlight, wxRect(and_, top, html->PositionOf(10).x - and_, 12)), 0);

    // A double click inside a right-to-left letter selects its word.
    uitest::DoubleClick(html, html->CalcScrolledPosition(wxPoint(lamed - 2, top + 4)));
    EXPECT_EQ(html->SelectionBegin(), 3u);
    EXPECT_EQ(html->SelectionEnd(), 7u);
    // A drag from the left of "and" back to the left of the blank before the word selects
    // them in logical order.
    uitest::SendMouse(html, wxEVT_LEFT_DOWN, html->CalcScrolledPosition(wxPoint(and_ + 1, top + 4)));
    wxMouseEvent move(wxEVT_MOTION);
    move.SetEventObject(html);
    move.SetPosition(html->CalcScrolledPosition(wxPoint(html->PositionOf(2).x + 1, top + 4)));
    move.SetLeftDown(true);
    html->HandleWindowEvent(move);
    uitest::SendMouse(html, wxEVT_LEFT_UP, move.GetPosition());
    EXPECT_EQ(html->SelectionBegin(), 2u);
    EXPECT_EQ(html->SelectionEnd(), 8u);
}

TEST_F(CtrlHtmlTest, ALongLineIsLaidOutOnceAndDrawnWhereItIsSeen)
{
    std::string page;
    for (int i = 0; i < 300; ++i)
        page += "line " + std::to_string(i) + "\n";
    // One line of 60 KiB of coloured tokens, ending in a marked word.
    std::string longLine;
    for (std::size_t shown = 0; shown < 60 * 1024; shown += 17)
        longLine += "<span style='color:#a31515'>\"value\"</span> = <span style='color:#098658'>12345</span>; ";
    page += longLine + "<span style='color:#ff0000'>END</span>\n";
    for (int i = 0; i < 300; ++i)
        page += "more " + std::to_string(i) + "\n";
    Page(Pre(page));
    const std::wstring& text = html->GetPage().text;
    const std::size_t longBegin = text.find(L"\"value\"");
    const std::size_t longEnd = text.find(L'\n', longBegin);
    ASSERT_GE(longEnd - longBegin, 60u * 1024);
    const int lineHeight = html->PositionOf(text.find(L"line 1")).y - html->PositionOf(0).y;

    // The top of the page: only the lines in view are laid out.
    std::size_t before = html->GetLaidOutCharacters();
    Render(wxRect(0, 0, 600, 300));
    EXPECT_LE(html->GetLaidOutCharacters() - before, 300u);

    // Ten steps sideways along the long line: its layout is made at most once.
    const int row = html->PositionOf(longBegin).y;
    before = html->GetLaidOutCharacters();
    Render(wxRect(0, row - 100, 600, 300));
    const std::size_t first = html->GetLaidOutCharacters() - before;
    EXPECT_LE(first, (longEnd - longBegin) + 300u);
    for (int step = 1; step <= 10; ++step) {
        before = html->GetLaidOutCharacters();
        Render(wxRect(step * 400, row - 100, 600, 300));
        EXPECT_EQ(html->GetLaidOutCharacters() - before, 0u) << "step " << step;
    }

    // The page is as wide as its longest line, however that was measured.
    EXPECT_EQ(html->GetVirtualSize().x, html->PositionOf(longEnd).x + 8);

    // Drawn in narrow strips, as scrolling sideways paints, the line looks as drawn at once.
    const int endX = html->PositionOf(text.find(L"END")).x;
    const wxRect wide(endX - 300, row, 340, lineHeight);
    const wxImage whole = Render(wide);
    wxBitmap strips(wide.width, wide.height);
    {
        wxMemoryDC dc(strips);
        dc.SetDeviceOrigin(-wide.x, -wide.y);
        for (int x = wide.x; x < wide.GetRight(); x += 8)
            html->Draw(dc, wxRect(x, wide.y, std::min(8, wide.GetRight() + 1 - x), wide.height));
    }
    const wxImage pieces = strips.ConvertToImage();
    int differ = 0;
    for (int y = 0; y < wide.height; ++y)
        for (int x = 0; x < wide.width; ++x)
            differ += !SamePixel(whole, pieces, x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(Count(whole, *wxRED, wxRect(300, 0, 40, lineHeight)), 5);

    // A new width lays the page out anew.
    before = html->GetLaidOutCharacters();
    html->SetSize(0, 0, 500, 300);
    PumpEvents();
    Render(wxRect(0, row - 100, 600, 300));
    EXPECT_GT(html->GetLaidOutCharacters(), before);
}

TEST_F(CtrlHtmlTest, AWrappedLongLineIsLaidOutWhereItIsSeen)
{
    std::string words;
    for (int i = 0; words.size() < 60 * 1024; ++i)
        words += "word" + std::to_string(i) + " ";
    Page("<pre style='word-wrap:break-word;'>" + words + "</pre>");
    const std::wstring& text = html->GetPage().text;
    ASSERT_GT(html->GetLineCount(), 500u);
    std::size_t before = html->GetLaidOutCharacters();
    Render(wxRect(0, 0, 600, 300));
    EXPECT_LE(html->GetLaidOutCharacters() - before, 2000u);
    // The middle of the page: a drag from one shown line into the next selects across the break.
    const std::size_t from = text.find(L"word3000 ");
    const wxPoint start = html->PositionOf(from);
    std::size_t below = from;
    while (below < text.size() && html->PositionOf(below).y == start.y)
        ++below;
    ASSERT_LT(below, text.size());
    html->Scroll(0, start.y);
    before = html->GetLaidOutCharacters();
    Render(wxRect(0, start.y, 600, 300));
    EXPECT_LE(html->GetLaidOutCharacters() - before, 2000u);
    uitest::SendMouse(html, wxEVT_LEFT_DOWN, html->CalcScrolledPosition(start + wxPoint(1, 4)));
    wxMouseEvent move(wxEVT_MOTION);
    move.SetEventObject(html);
    move.SetPosition(html->CalcScrolledPosition(html->PositionOf(below + 4) + wxPoint(1, 4)));
    move.SetLeftDown(true);
    html->HandleWindowEvent(move);
    uitest::SendMouse(html, wxEVT_LEFT_UP, move.GetPosition());
    EXPECT_EQ(html->SelectionBegin(), from);
    EXPECT_EQ(html->SelectionEnd(), below + 4);
}

TEST_F(CtrlHtmlTest, TheMarkedLinesTopIsTheViewsTop)
{
    std::string page;
    for (int i = 1; i <= 400; ++i)
        page += i == 250 ? "<a name='gotoLineNbr'></a>line 250\n" : "line " + std::to_string(i) + "\n";
    Page(Pre(page + "<a href='#gotoLineNbr'>back</a>"));
    const std::size_t marked = html->GetPage().text.find(L"line 250");
    EXPECT_EQ(html->GetScrollOffsetY(), html->PositionOf(marked).y);
    html->Scroll(0, 0);
    ASSERT_TRUE(html->ScrollToAnchor("gotoLineNbr"));
    EXPECT_EQ(html->GetScrollOffsetY(), html->PositionOf(marked).y);
    // The first row of pixels in view is the marked line's top: its text starts below it and
    // the line before it shows nothing there.
    const wxImage view = Render(wxRect(0, html->GetScrollOffsetY(), 600, 20));
    EXPECT_EQ(InkRight(view, 0, 1), -1);
    EXPECT_GT(InkRight(view, 0, 16), 8);
}

TEST_F(CtrlHtmlTest, TheWheelAndTheScrollBarsStepsScrollByLines)
{
    std::string page;
    for (int i = 1; i <= 400; ++i)
        page += "line " + std::to_string(i) + "\n";
    Page(Pre(page));
    const std::wstring& text = html->GetPage().text;
    const int line = html->PositionOf(text.find(L"line 2")).y - html->PositionOf(0).y;
    ASSERT_GT(line, 5);
    // A notch down scrolls the lines a notch takes, a notch up back.
    uitest::SendWheel(html, -120);
    EXPECT_EQ(html->GetScrollOffsetY(), 3 * line);
    uitest::SendWheel(html, 120);
    EXPECT_EQ(html->GetScrollOffsetY(), 0);
    // A step of the vertical scroll bar is a line.
    uitest::SendScroll(html, wxEVT_SCROLLWIN_LINEDOWN, 0);
    EXPECT_EQ(html->GetScrollOffsetY(), line);
    // So are the arrow keys.
    uitest::SendKey(html, WXK_DOWN);
    EXPECT_EQ(html->GetScrollOffsetY(), 2 * line);
    uitest::SendKey(html, WXK_UP);
    EXPECT_EQ(html->GetScrollOffsetY(), line);
}

// The frame's accelerators that the page does not take: Copy As Html (Ctrl+Insert), Copy As
// Xml (Ctrl+Shift+Insert) and Find Next (F3); Ctrl+C stays the page's.
TEST_F(CtrlHtmlTest, TheFramesKeysReachItWhileThePageHasTheFocus)
{
    uitest::ClipboardLock lock;
    const int copyHtml = CommandId(32898);
    const int copyXml = CommandId(32969);
    const int findNext = CommandId(32769);
    const int frameCopy = CommandId(57634);
    wxAcceleratorEntry keys[] = {
        wxAcceleratorEntry(wxACCEL_CTRL, WXK_INSERT, copyHtml),
        wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, WXK_INSERT, copyXml),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F3, findNext),
        wxAcceleratorEntry(wxACCEL_CTRL, 'C', frameCopy),
    };
    frame->SetAcceleratorTable(wxAcceleratorTable(4, keys));
    std::map<int, int> reached;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { ++reached[e.GetId()]; });
    Page(Pre("some text to copy"));
    html->Select(0, 4);

    wxUIActionSimulator sim;
    const auto focused = [this] { return wxWindow::FindFocus() == html; };
    const auto press = [&](int key, int modifiers, const std::function<bool()>& done) {
        frame->Raise();
        html->SetFocus();
        sim.MouseMove(html->GetScreenRect().GetPosition() + wxPoint(40, 40));
        if (!uitest::PumpUntil(focused))
            return false;
        sim.Char(key, modifiers);
        return uitest::PumpUntil(done) || focused();
    };
    const struct {
        int key;
        int modifiers;
        int command;
    } cases[] = {
        {WXK_INSERT, wxMOD_CONTROL, copyHtml},
        {WXK_INSERT, wxMOD_CONTROL | wxMOD_SHIFT, copyXml},
        {WXK_F3, wxMOD_NONE, findNext},
    };
    for (const auto& c : cases) {
        if (!press(c.key, c.modifiers, [&] { return reached[c.command] > 0; }))
            GTEST_SKIP() << "the display gave the keyboard focus to another window";
        EXPECT_EQ(reached[c.command], 1) << c.command;
    }
    // Ctrl+C copies the page's selection and never reaches the frame.
    const auto copied = [] {
        wxTextDataObject data;
        if (!wxTheClipboard->Open())
            return wxString();
        wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        return data.GetText();
    };
    if (!press('C', wxMOD_CONTROL, [&] { return copied() == "some"; }))
        GTEST_SKIP() << "the display gave the keyboard focus to another window";
    EXPECT_EQ(copied(), "some");
    EXPECT_EQ(reached[frameCopy], 0);
}

// Where no accelerator takes Ctrl+Insert (a dialog), it copies the page's selection.
TEST_F(CtrlHtmlTest, CtrlInsertCopiesWhereNoAcceleratorTakesIt)
{
    uitest::ClipboardLock lock;
    Page(Pre("copied text"));
    html->Select(0, 6);
    uitest::SendKey(html, WXK_INSERT, wxMOD_CONTROL);
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "copied");
}

} // namespace
