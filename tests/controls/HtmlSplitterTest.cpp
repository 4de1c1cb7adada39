// The HTML control (pages from memory, drawn by the program) and the splitter bars.

#include "controls/CtrlHtml.h"
#include "controls/CtrlSplitter.h"

#include "ui/ClipboardLock.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace {

using uitest::PumpEvents;

// Fixture for the page tests: SetUp puts a 600 by 300 control in a panel of a new frame, Page
// loads a document into it, and ClickAt and ClientPoint turn an offset into the page's text into a
// mouse position. The tests then read the outcome from the control's text, selection and scroll
// offset, so no test depends on the width of a font's glyphs in exact pixels.
class HtmlTest : public ::testing::Test {
protected:
    // The control is made in two steps, constructor and then Create. A failed ASSERT in SetUp
    // makes gtest skip the test's body, so no test works on a control without a window. The raw
    // pointers are not deleted here: wxWidgets destroys child windows with their parent.
    void SetUp() override
    {
        frame = uitest::MakeFrame();
        panel = new wxPanel(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(600, 300));
        html = new CtrlHtml;
        ASSERT_TRUE(html->Create(panel));
        html->SetSize(0, 0, 600, 300);
    }
    // A press and release of the left button at a character of the page (its middle).
    void ClickAt(std::size_t offset, int modifiers = 0) { uitest::Click(html, ClientPoint(offset), modifiers); }
    // PositionOf counts from the top of the page, mouse events from the top of the view, so the
    // scroll offset has to come off. The added (2, 4) moves the point from the character's corner
    // to its inside. With the view scrolled by 1000, a character at y 1010 is clicked at 1010 + 4
    // - 1000 = 14.
    wxPoint ClientPoint(std::size_t offset)
    {
        const wxPoint at = html->PositionOf(offset) + wxPoint(2, 4);
        return html->CalcScrolledPosition(at);
    }
    // Pending events are run before returning, so callers may check positions and scroll offsets
    // at once.
    void Page(const std::string& page)
    {
        html->SetHtml(page);
        PumpEvents();
    }
    uitest::FramePtr frame;
    wxPanel* panel = nullptr;
    CtrlHtml* html = nullptr;
};

TEST_F(HtmlTest, PagesFromMemoryWithoutByteOrderMarkOrScripts)
{
    Page("\xEF\xBB\xBF<html><head><title>kept</title></head><body>caf\xC3\xA9 text"
         "<script>document.title='ran';document.body.innerHTML='ran';</script></body></html>");
    // Six characters from the very start: had the three bytes of the mark been kept, they would
    // stand before the tag and the comparison would fail.
    EXPECT_EQ(html->GetHtml().substr(0, 6), "<html>");
    // GetText(false) gives the text of the whole page, GetText(true) that of the selection. The
    // script would have replaced the body with "ran", so the unchanged text shows it was not run;
    // the title is no part of the text either.
    EXPECT_EQ(html->GetText(false), "caf\xC3\xA9 text");
}

TEST_F(HtmlTest, LinksGoNowhereButToPlacesInThePage)
{
    // The filler puts the named place far below the 300 pixel view. Lines only 5 pixels high would
    // already make 1500 pixels and let the page scroll by 1200, so the limit of 1000 below holds
    // for any readable font.
    std::string page = "<html><body><pre><a href='file:///etc/hostname'>away</a> <a href='#end'>down</a>\n";
    for (int i = 0; i < 300; ++i)
        page += "filler\n";
    Page(page + "<a name='end'></a>last</pre></body></html>");
    const std::wstring& text = html->GetPage().text;
    ClickAt(text.find(L"away"));
    EXPECT_EQ(html->GetText(false).substr(0, 9), "away down");
    EXPECT_EQ(html->GetScrollOffsetY(), 0);
    ClickAt(text.find(L"down"));
    EXPECT_GT(html->GetScrollOffsetY(), 1000);
}

TEST_F(HtmlTest, FindSelectsTheFirstOccurrenceAndScrollsToIt)
{
    std::string page = "<html><body><p>alpha Needles beta</p><pre>";
    for (int i = 0; i < 300; ++i)
        page += "filler\n";
    Page(page + "needle again, Needle</pre></body></html>");
    // The flags are match case, then whole word. "Needles" at the top fails both, so the match is
    // on the last line and the view has to move.
    html->FindText(L"needle", true, true);
    EXPECT_EQ(html->GetText(true), "needle");
    EXPECT_GT(html->GetScrollOffsetY(), 1000);
    html->FindText(L"NEEDLE", false, true);
    EXPECT_EQ(html->GetText(true), "needle");
    // The same place is found again although it is already selected: the search starts from the
    // top of the page, not after the selection, which would have given the later "Needle".
    EXPECT_EQ(html->SelectionBegin(), html->GetPage().text.find(L"needle again"));
    html->FindText(L"needles", false, false);
    EXPECT_EQ(html->GetText(true), "Needles");
    // Scrolled into view aligned to the top: the found line's top is the view's.
    EXPECT_EQ(html->GetScrollOffsetY(), html->PositionOf(html->SelectionBegin()).y);
    // Not found: the selection stays.
    html->FindText(L"absent", false, false);
    EXPECT_EQ(html->GetText(true), "Needles");

    // Case and words beyond ASCII.
    Page("<pre>caf\xC3\xA9 caf \xC3\x84RGER</pre>");
    html->FindText(L"\u00e4rger", false, false);
    EXPECT_EQ(html->GetText(true), "\xC3\x84RGER");
    html->FindText(L"caf", false, true);
    // The "caf" at 0 is followed by an accented letter and so is no whole word; the next one
    // starts after four characters and a blank, at 5.
    EXPECT_EQ(html->SelectionBegin(), 5u);
}

TEST_F(HtmlTest, CtrlFOpensAFindBoxThatFindsInThePage)
{
    Page("<pre>one needle, two needle</pre>");
    uitest::SendKey(html, 'F', wxMOD_CONTROL);
    wxFindReplaceDialog* box = nullptr;
    // The test holds no pointer to the box the control opens, so it is looked for among all
    // top-level windows.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<wxFindReplaceDialog*>(window))
            box = found;
    ASSERT_NE(box, nullptr);
    wxTextCtrl* what = nullptr;
    for (wxWindow* child : box->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            what = text;
    // This needs a dialog built from wxWidgets controls; a native one has no wxTextCtrl child, and
    // the test would stop here instead of using a null pointer.
    ASSERT_NE(what, nullptr);
    what->SetValue("needle");
    uitest::ClickButton(box, wxID_FIND);
    EXPECT_EQ(html->SelectionBegin(), 4u);
    uitest::ClickButton(box, wxID_FIND);
    // Unlike FindText, the box's second Find goes on from the selection: from the match at 4 to
    // the one at 16.
    EXPECT_EQ(html->SelectionBegin(), html->GetPage().text.rfind(L"needle"));
    EXPECT_EQ(html->GetText(true), "needle");
    box->Close();
    PumpEvents();
}

TEST_F(HtmlTest, PageOpensAtItsMarkedLineWhateverSizeComesLater)
{
    std::string page = "<html><body onload=\"javascript:document.location.href='#gotoLineNbr';\"><pre>\n";
    for (int i = 1; i <= 400; ++i)
        page += i == 300 ? "<a name='gotoLineNbr'></a><span>line 300</span>\n" : "line " + std::to_string(i) + "\n";
    // The page is loaded while the control is one pixel in size, so a scroll made only at loading
    // would not fit the real size. The mark has to be applied again when the size comes.
    html->SetSize(1, 1);
    Page(page + "</pre></body></html>");
    html->SetSize(0, 0, 600, 300);
    PumpEvents();
    EXPECT_GT(html->GetScrollOffsetY(), 1000);
    // The marked line's top is the view's top.
    EXPECT_EQ(html->GetScrollOffsetY(), html->PositionOf(html->GetPage().text.find(L"line 300")).y);

    // Once a search has gone elsewhere, a new size keeps the found line in view.
    html->FindText(L"line 10", true, true);
    const int found = html->GetScrollOffsetY();
    EXPECT_LT(found, 1000);
    html->SetSize(0, 0, 500, 300);
    PumpEvents();
    EXPECT_EQ(html->GetScrollOffsetY(), found);

    // A page without the mark stays at its top.
    Page("<html><body><pre>" + std::string(400, '\n') + "end</pre></body></html>");
    // With 400 line breaks the page is taller than the view, so 0 is a chosen position and not the
    // only possible one.
    EXPECT_EQ(html->GetScrollOffsetY(), 0);
}

TEST_F(HtmlTest, LongLinesWrapWhereTheBlockSaysSoAndCopyKeepsThemWhole)
{
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word" + std::to_string(i) + " ";
    // No blank to wrap at, so this line can only be broken inside the word.
    const std::string unbroken(300, 'x');
    Page("<pre style='word-wrap:break-word;'>\n" + words + "\n" + unbroken + "</pre>");
    ASSERT_GT(html->GetLineCount(), 4u);
    const std::wstring& text = html->GetPage().text;
    // Every line but the last of a wrapped line ends after a blank (or inside a word too long
    // for any line), and nothing is drawn past the control's width.
    for (std::size_t at = 0; at < words.size(); at += 4) {
        EXPECT_LE(html->PositionOf(at).x, 600);
    }
    EXPECT_GT(html->PositionOf(text.find(L"word59")).y, html->PositionOf(0).y);
    // The last x lies lower than the first one, so the unbroken run was split over several lines.
    EXPECT_GT(html->PositionOf(text.size() - 1).y, html->PositionOf(text.find(L"xxx")).y);
    html->SelectAll();
    // Wrapping adds no line breaks to the copy: the only one is that of the source. The line break
    // right after the pre tag is not part of the text, as HTML prescribes.
    EXPECT_EQ(html->GetText(true), words + "\n" + unbroken);

    // The same block without the wrap style keeps each line whole.
    Page("<pre>\n" + words + "\n" + unbroken + "</pre>");
    EXPECT_EQ(html->GetLineCount(), 2u);
    EXPECT_GT(html->GetVirtualSize().x, 600);
}

TEST_F(HtmlTest, MouseSelectsAndKeysCopyAndSelectAll)
{
    // Held to the end of the test, because the copy below goes through the system clipboard, which
    // other processes share.
    uitest::ClipboardLock lock;
    Page("<html><body><pre style='word-wrap:break-word;'>first line\nsecond line</pre></body></html>");
    const std::wstring& text = html->GetPage().text;
    // A drag from "line" of the first line to the middle of the second.
    uitest::SendMouse(html, wxEVT_LEFT_DOWN, html->CalcScrolledPosition(html->PositionOf(6)) + wxPoint(0, 4));
    wxMouseEvent move(wxEVT_MOTION);
    move.SetEventObject(html);
    // Searching from 7 skips the "line" at 6 and finds the one at 18. The selection runs from 6 up
    // to but not including 18, hence the blank at the end of "second ".
    move.SetPosition(html->CalcScrolledPosition(html->PositionOf(text.find(L"line", 7))) + wxPoint(0, 4));
    // wxWidgets takes a motion event for a drag only if it says that a button is down.
    move.SetLeftDown(true);
    html->HandleWindowEvent(move);
    uitest::SendMouse(html, wxEVT_LEFT_UP, move.GetPosition());
    EXPECT_EQ(html->GetText(true), "line\nsecond ");

    uitest::SendKey(html, 'C', wxMOD_CONTROL);
    wxString copied;
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "line\nsecond ");

    uitest::SendKey(html, 'A', wxMOD_CONTROL);
    EXPECT_EQ(html->GetText(true), "first line\nsecond line");
    // The page's keys come before the frame's accelerators: taken in the char hook, which
    // the toolkit sends before it looks for an accelerator; other keys go on.
    html->Select(0, 0);
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.SetEventObject(html);
    hook.m_keyCode = 'A';
    hook.m_controlDown = true;
    // The event starts as not skipped, so the flag read afterwards is the control's answer: still
    // false means it took the key, true means it passed the key on.
    hook.Skip(false);
    html->HandleWindowEvent(hook);
    EXPECT_FALSE(hook.GetSkipped());
    EXPECT_EQ(html->GetText(true), "first line\nsecond line");
    wxKeyEvent other(wxEVT_CHAR_HOOK);
    other.SetEventObject(html);
    other.m_keyCode = 'X';
    other.m_controlDown = true;
    html->HandleWindowEvent(other);
    EXPECT_TRUE(other.GetSkipped());
    // A double click selects a word.
    uitest::DoubleClick(html, ClientPoint(text.find(L"second") + 2));
    EXPECT_EQ(html->GetText(true), "second");
}

TEST_F(HtmlTest, DrawsTheClassColoursAndTheBackground)
{
    Page("<html><head><style>.u{color:#ff4f01;}.h{color:black;background-color:yellow;}</style></head>"
         "<body bgcolor='#ffffff'><pre><span class='u'>MMMMMMMM</span> <span "
         "class='h'>marked</span></pre></body></html>");
    wxBitmap bitmap(600, 60);
    {
        // The inner block destroys the DC, which releases the bitmap, before the bitmap is read as
        // an image.
        wxMemoryDC dc(bitmap);
        html->Draw(dc, wxRect(0, 0, 600, 60));
    }
    const wxImage image = bitmap.ConvertToImage();
    const auto count = [&](unsigned char r, unsigned char g, unsigned char b, const wxRect& area) {
        int n = 0;
        // GetBottom and GetRight are the last row and column inside a wxRect, and the loops stop
        // before them: an area of 30 by 10 is counted over 29 by 9, or 261 pixels.
        for (int y = area.y; y < area.GetBottom(); ++y)
            for (int x = area.x; x < area.GetRight(); ++x)
                n += image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
        return n;
    };
    const std::wstring& text = html->GetPage().text;
    const wxPoint guid = html->PositionOf(0);
    // Offset 8 is the blank after the eight letters, so its x is the right end of the coloured
    // run.
    const wxPoint end = html->PositionOf(8);
    const wxRect guidArea(guid.x, guid.y, end.x - guid.x, 14);
    // A low limit, since glyphs fill little of their area and smoothed edges have mixed colours.
    EXPECT_GT(count(0xff, 0x4f, 0x01, guidArea), 10);
    const wxPoint marked = html->PositionOf(text.find(L"marked"));
    EXPECT_GT(count(0xff, 0xff, 0x00, wxRect(marked.x, marked.y, 30, 10)), 50);
    EXPECT_GT(count(0xff, 0xff, 0xff, wxRect(0, 40, 600, 20)), 5000);
}

TEST_F(HtmlTest, OwnContextMenuAndItsFilterCommandReachesTheParent)
{
    // The caller owns the menu that MakeContextMenu returns.
    std::unique_ptr<wxMenu> menu(CtrlHtml::MakeContextMenu());
    // An ASSERT, because the lookups by position below are only valid if all four items exist.
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "&Copy\tCtrl+C");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabel(), "Select &All\tCtrl+A");
    EXPECT_TRUE(menu->FindItemByPosition(2)->IsSeparator());
    EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabel(), "&Filter");
    int filterCommands = 0;
    panel->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++filterCommands; }, ID_HTML_FILTER);
    wxCommandEvent chosen(wxEVT_MENU, menu->FindItemByPosition(3)->GetId());
    // ProcessEvent runs the handlers before it returns, and command events climb from a window to
    // its parents, so the count can be checked right away.
    html->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(filterCommands, 1);
    // Its Select All item selects the page.
    Page("<p>all of it</p>");
    wxCommandEvent all(wxEVT_MENU, ID_HTML_SELECT_ALL);
    html->GetEventHandler()->ProcessEvent(all);
    EXPECT_EQ(html->GetText(true), "all of it");
}

// Fixture with two panels and a bar between them: left from 10 to 200, bar from 200 to 205, right
// from 205 to 590. The expected positions in the tests follow from these numbers.
class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame(wxSize(600, 300));
        panel = new wxPanel(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(600, 300));
        left = new wxPanel(panel, wxID_ANY, wxPoint(10, 10), wxSize(190, 200));
        bar = new CtrlXSplitter(panel, ID_SPLITTER_BAR, wxPoint(200, 10), wxSize(5, 200));
        right = new wxPanel(panel, wxID_ANY, wxPoint(205, 10), wxSize(385, 200));
        bar->AddLeftWindow(left);
        bar->AddRightWindow(right);
        // The event's integer is the distance moved, negative to the left, not the new position.
        panel->Bind(wxEVT_SPLITTER_BAR_MOVED, [this](wxCommandEvent& e) {
            moves.push_back(e.GetInt());
            ids.push_back(e.GetId());
        });
    }
    // Positions are relative to the bar, so the distance is toX - fromX. With escape set no button
    // release is sent, and the key alone has to end the drag.
    void Drag(int fromX, int toX, bool escape = false)
    {
        uitest::SendMouse(bar, wxEVT_LEFT_DOWN, wxPoint(fromX, 50));
        uitest::SendMouse(bar, wxEVT_MOTION, wxPoint(toX, 50));
        if (escape)
            uitest::SendKey(bar, WXK_ESCAPE);
        else
            uitest::SendMouse(bar, wxEVT_LEFT_UP, wxPoint(toX, 50));
    }
    uitest::FramePtr frame;
    wxPanel* panel = nullptr;
    wxPanel* left = nullptr;
    wxPanel* right = nullptr;
    CtrlXSplitter* bar = nullptr;
    std::vector<int> moves;
    std::vector<int> ids;
};

TEST_F(SplitterTest, DragMovesTheLinkedWindowsAndTellsTheParent)
{
    Drag(2, 52);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->GetPosition().x, 250);
    EXPECT_EQ(left->GetRect(), wxRect(10, 10, 240, 200));
    // The bar went from 200 to 250. The right window gives up the same 50 pixels, 385 to 335, and
    // its right edge stays at 590.
    EXPECT_EQ(right->GetRect(), wxRect(255, 10, 335, 200));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], 50);
    EXPECT_EQ(ids[0], ID_SPLITTER_BAR);

    // A click without movement changes nothing and says nothing.
    Drag(2, 2);
    EXPECT_EQ(moves.size(), 1u);
    EXPECT_EQ(bar->GetPosition().x, 250);

    // Escape ends the drag where it got to.
    Drag(2, -28, true);
    // From 250 by -28 - 2 = -30 to 220: Escape keeps the movement made so far, and the parent is
    // told of it.
    EXPECT_EQ(bar->GetPosition().x, 220);
    EXPECT_EQ(moves.back(), -30);
}

TEST_F(SplitterTest, TheBarStaysBetweenTheOuterEdgesOfTheLinkedWindows)
{
    Drag(2, -500);
    EXPECT_EQ(bar->GetPosition().x, 10); // the left window's left edge
    EXPECT_EQ(left->GetSize().x, 0);
    // Starts with the bar at 10, where the first drag left it. The right window's edge is still at
    // 590, so the 5 pixel bar stops at 585 and leaves that window no width.
    Drag(2, 2000);
    EXPECT_EQ(bar->GetPosition().x, 590 - 5); // the right window's right edge less the bar
    EXPECT_EQ(right->GetSize().x, 0);
}

} // namespace
