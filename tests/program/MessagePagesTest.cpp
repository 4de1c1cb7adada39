// The first entry shown in the Message pane and in an Entry Details dialog of the running
// program: its text, its colours and link, its wrapped long line, the page's commands (select
// all, copy, the Filter item) and the view's search marking the found text.

#include "program/ProgramTestSupport.h"

#include "controls/CtrlHtml.h"
#include "view/DlgMsgProperties.h"
#include "view/PanePreview.h"

#include "ui/ClipboardLock.h"

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {

using programtest::ProgramFixture;

constexpr const char* Guid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Pixels of exactly this colour in the control's drawing of the page's first lines.
int DrawnPixels(CtrlHtml* html, std::uint32_t rgb)
{
    wxBitmap bitmap(html->GetClientSize().x, 120);
    {
        wxMemoryDC dc(bitmap);
        html->Draw(dc, wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    }
    const wxImage image = bitmap.ConvertToImage();
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += image.GetRed(x, y) == (rgb >> 16 & 0xFF) && image.GetGreen(x, y) == (rgb >> 8 & 0xFF) &&
                 image.GetBlue(x, y) == (rgb & 0xFF);
    return n;
}

// What every page of the entry must show and do.
void CheckPage(CtrlHtml* html, const std::string& line)
{
    SCOPED_TRACE(html->GetParent()->GetName().utf8_string());
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html->GetText(false), line);
    // The classes' colours, drawn: the GUID orange-red, the number purple.
    const htmlreader::Page& page = html->GetPage();
    const auto styleOf = [&](const wchar_t* text) {
        return page.styles[static_cast<std::size_t>(page.StyleAt(page.text.find(text)))];
    };
    EXPECT_EQ(styleOf(L"6F9619FF").colour, 0xFF4F01u);
    EXPECT_EQ(styleOf(L"4242").colour, 0x800080u);
    EXPECT_GT(DrawnPixels(html, 0xFF4F01), 20);
    EXPECT_GT(DrawnPixels(html, 0x800080), 5);
    // The link: blue, underlined, its address kept, and it goes nowhere.
    const htmlreader::TextStyle& link = styleOf(L"http://example.com/first");
    EXPECT_EQ(link.colour, 0x0000FFu);
    EXPECT_TRUE(link.underline);
    ASSERT_GE(link.link, 0);
    EXPECT_EQ(page.links[static_cast<std::size_t>(link.link)], "http://example.com/first");
    // The long line wraps inside the control's width.
    EXPECT_GT(html->GetLineCount(), 2u);
    EXPECT_LE(html->GetVirtualSize().x, html->GetClientSize().x + 8);

    // The context menu's Select All, then Ctrl+C puts the whole line on the clipboard.
    uitest::ClipboardLock lock;
    wxCommandEvent all(wxEVT_MENU, ID_HTML_SELECT_ALL);
    html->GetEventHandler()->ProcessEvent(all);
    EXPECT_EQ(html->GetText(true), line);
    uitest::SendKey(html, 'C', wxMOD_CONTROL);
    EXPECT_EQ(uitest::ClipboardText(), line);
    // The Filter item reaches the page's owner, which takes it quietly.
    wxCommandEvent filter(wxEVT_MENU, ID_HTML_FILTER - 8000);
    html->GetEventHandler()->ProcessEvent(filter);
    // A search marks the first occurrence.
    html->FindText(L"WORDS", false, true);
    EXPECT_EQ(html->GetText(true), "words");
    EXPECT_EQ(html->SelectionBegin(), page.text.find(L"words"));
}

class MessagePages : public ProgramFixture {};

TEST_F(MessagePages, FirstEntryShowsInTheMessagePaneAndInEntryDetails)
{
    std::string line = std::string("first entry {") + Guid + "} took 4242 ms, see http://example.com/first. ";
    for (int i = 0; i < 40; ++i)
        line += "many words ";
    line += "end";
    const std::string path = folder / "pages.txt";
    testhelpers::TempFolder::Write(path, line + "\nsecond entry\n");

    Start({path});
    ASSERT_TRUE(WaitForIndex());
    ViewLogFile* view = frame->GetView();
    view->GoToEntry(0, true);
    uitest::PumpEvents();
    CtrlHtml* pane = frame->GetPreviewPane()->GetHtmlView();
    CheckPage(pane, line);

    // The view's search shows the found entry and marks the text in the Message pane.
    view->ShowFoundEntry(0, L"took", true, true);
    EXPECT_EQ(pane->GetText(true), "took");

    view->ShowEntryDetails();
    ASSERT_EQ(view->GetEntryDetailsCount(), 1u);
    DlgMsgProperties* details = view->GetEntryDetailsDialogs()[0];
    details->SetSize(760, 480);
    uitest::PumpEvents();
    CheckPage(details->GetHtmlView(), line);
    details->CloseNow();
    uitest::PumpEvents();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
