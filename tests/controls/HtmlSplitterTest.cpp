// The HTML control (a web view of pages from memory) and the splitter bars.

#include "controls/CtrlHtml.h"
#include "controls/CtrlSplitter.h"

#include "ui/UiTest.h"
#include "ui/WebViewQuery.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/webview.h>

#include <chrono>
#include <dlfcn.h>
#include <thread>

namespace {

using uitest::PumpEvents;

// The index thread and the browser's process work in their own time: up to ten seconds.
bool WaitLong(const std::function<bool()>& condition)
{
    return uitest::PumpUntil(condition, 10000);
}

class HtmlTest : public ::testing::Test {
protected:
    // The page's text (or its selection) as the browser shows it; "<none>" when no answer came.
    std::string Text(bool selectionOnly = false)
    {
        std::string text = "<none>";
        bool answered = false;
        html->RequestText(selectionOnly, [&](const std::string& t) {
            text = t;
            answered = true;
        });
        WaitLong([&] { return answered; });
        return text;
    }

    void SetUp() override
    {
        frame = uitest::MakeFrame();
        panel = new wxPanel(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(600, 300));
        html = new CtrlHtml;
        ASSERT_TRUE(html->Create(panel));
        html->SetSize(0, 0, 600, 300);
    }
    uitest::FramePtr frame;
    wxPanel* panel = nullptr;
    CtrlHtml* html = nullptr;
};

TEST_F(HtmlTest, PagesFromMemoryWithoutByteOrderMarkOrScripts)
{
    html->SetHtml("\xEF\xBB\xBF<html><head><title>kept</title></head><body>caf\xC3\xA9 text"
                  "<script>document.title='ran';document.body.innerHTML='ran';</script></body></html>");
    EXPECT_FALSE(html->IsLoaded());
    ASSERT_TRUE(WaitLong([&] { return html->IsLoaded(); }));
    EXPECT_EQ(html->GetHtml().substr(0, 6), "<html>");
    const std::string text = Text();
    EXPECT_NE(text.find("caf\xC3\xA9 text"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos);
    EXPECT_EQ(text.find("ran"), std::string::npos);
}

TEST_F(HtmlTest, NavigationAwayFromThePageIsVetoed)
{
    html->SetHtml("<html><body><a id='l' href='file:///etc/hostname'>link</a> stays</body></html>");
    ASSERT_TRUE(WaitLong([&] { return html->IsLoaded(); }));
    EXPECT_NE(Text().find("stays"), std::string::npos);
    html->GetWebView()->LoadURL("file:///etc/hostname");
    for (int i = 0; i < 50; ++i) {
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string text = Text();
    EXPECT_NE(text.find("stays"), std::string::npos) << text << " at " << html->GetWebView()->GetCurrentURL();
    EXPECT_TRUE(html->GetWebView()->GetCurrentURL().StartsWith("about:blank"));
}

TEST_F(HtmlTest, FindBeforeTheLoadWaitsForItAndFindsTheFirstOccurrence)
{
    html->SetHtml("<html><body><p>alpha Needle beta</p><p>needle again</p></body></html>");
    html->FindText(L"needle", true, true);
    ASSERT_TRUE(WaitLong([&] { return html->IsLoaded(); }));
    EXPECT_EQ(Text(true), "needle");
    // A new page drops the old one's searches: nothing runs against it twice.
    html->SetHtml("<html><body>other</body></html>");
    ASSERT_TRUE(WaitLong([&] { return html->IsLoaded(); }));
}

TEST_F(HtmlTest, PageScrollsToItsMarkedLineOnceLoaded)
{
    std::string page = "<html><body onload=\"javascript:document.location.href='#gotoLineNbr';\"><pre>\n";
    for (int i = 1; i <= 400; ++i)
        page += i == 300 ? "<a name='gotoLineNbr'></a><span>line 300</span>\n" : "line " + std::to_string(i) + "\n";
    html->SetHtml(page + "</pre></body></html>");
    ASSERT_TRUE(WaitLong([&] { return html->IsLoaded(); }));
    // The control's scroll runs before any later query of the page.
    EXPECT_GT(uitest::PageScrollOffset(html->GetWebView()), 1000);

    // A page without the mark stays at its top.
    html->SetHtml("<html><body><pre>" + std::string(400, '\n') + "end</pre></body></html>");
    ASSERT_TRUE(WaitLong([&] { return html->IsLoaded(); }));
    EXPECT_EQ(uitest::PageScrollOffset(html->GetWebView()), 0);
}

TEST_F(HtmlTest, WebKitsContextMenuSignalAsksForTheProgramsMenu)
{
    html->SetHtml("<html><body>text to click</body></html>");
    ASSERT_TRUE(WaitLong([&] { return html->IsLoaded(); }));
    // Bound after the control's own handler, this one runs first and keeps the menu closed.
    int asked = 0;
    html->GetWebView()->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++asked; });
    // The signal as WebKit emits it on a right click (a click made with the pointer would reach
    // the windows of other tests that share the display). The program's handler answers it as
    // handled, so WebKit's own menu, which would need the arguments, never comes.
    using EmitFn = void (*)(void*, const char*, ...);
    const auto emit = reinterpret_cast<EmitFn>(dlsym(RTLD_DEFAULT, "g_signal_emit_by_name"));
    ASSERT_NE(emit, nullptr);
    int handled = 0;
    emit(html->GetWebView()->GetNativeBackend(), "context-menu", nullptr, nullptr, nullptr, &handled);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(WaitLong([&] { return asked > 0; }));
}

TEST_F(HtmlTest, OwnContextMenuAndItsFilterCommandReachesTheParent)
{
    std::unique_ptr<wxMenu> menu(CtrlHtml::MakeContextMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "&Copy\tCtrl+C");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabel(), "Select &All\tCtrl+A");
    EXPECT_TRUE(menu->FindItemByPosition(2)->IsSeparator());
    EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabel(), "&Filter");
    int filterCommands = 0;
    panel->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++filterCommands; }, ID_HTML_FILTER);
    wxCommandEvent chosen(wxEVT_MENU, menu->FindItemByPosition(3)->GetId());
    html->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(filterCommands, 1);
}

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
        panel->Bind(wxEVT_SPLITTER_BAR_MOVED, [this](wxCommandEvent& e) {
            moves.push_back(e.GetInt());
            ids.push_back(e.GetId());
        });
    }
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
    EXPECT_EQ(bar->GetPosition().x, 220);
    EXPECT_EQ(moves.back(), -30);
}

TEST_F(SplitterTest, TheBarStaysBetweenTheOuterEdgesOfTheLinkedWindows)
{
    Drag(2, -500);
    EXPECT_EQ(bar->GetPosition().x, 10); // the left window's left edge
    EXPECT_EQ(left->GetSize().x, 0);
    Drag(2, 2000);
    EXPECT_EQ(bar->GetPosition().x, 590 - 5); // the right window's right edge less the bar
    EXPECT_EQ(right->GetSize().x, 0);
}

} // namespace
