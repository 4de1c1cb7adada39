#pragma once
// CtrlHtml: a browser view of HTML pages the program builds in memory (the Message pane and the
// entry details dialog). Pages come from memory only: scripts are off, and any navigation
// away from the page set last is vetoed, so a link in log text cannot load anything. The
// browser's own context menu is replaced by the program's ("&Copy", "Select &All", "&Filter";
// the last goes to the parent as command ID_HTML_FILTER).
//
// Loading is asynchronous and the control never waits for it in a nested event loop: a page
// set while another is loading loads after it (only the last one set), and a search asked for
// before the page has loaded runs when the load event comes. A page with the anchor
// "gotoLineNbr" is scrolled to it once it has loaded.

#include <wx/panel.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class wxMenu;
class wxWebView;
class wxWebViewEvent;

constexpr int ID_HTML_VIEW = 511;
constexpr int ID_HTML_COPY = 15;
constexpr int ID_HTML_SELECT_ALL = 31;
constexpr int ID_HTML_FILTER = 33147;

class CtrlHtml : public wxPanel {
public:
    CtrlHtml() = default;
    // Creates the browser as child ID_HTML_VIEW on a blank page; false when it cannot be made.
    bool Create(wxWindow* parent, wxWindowID id = ID_HTML_VIEW);

    // Replaces the page by these bytes (UTF-8; a leading byte-order mark is dropped).
    void SetHtml(const std::string& html);
    // Selects the first occurrence of the text in the page and scrolls it into view; nothing
    // when it is not found. Before the page has loaded, the search waits for the load.
    void FindText(const std::wstring& text, bool matchCase, bool wholeWord);

    // The page as last set (without the byte-order mark).
    const std::string& GetHtml() const { return html_; }
    // True once the page last set has loaded.
    bool IsLoaded() const { return loaded_; }
    // Asks the browser for the text of the page's body (or of its selection) once the page has
    // loaded; done gets it on the UI thread later.
    void RequestText(bool selectionOnly, std::function<void(const std::string&)> done);
    // Calls done on the UI thread once the page last set has loaded (at once when it has).
    void WhenLoaded(std::function<void()> done);

    wxWebView* GetWebView() const { return view_; }
    void Copy();
    void SelectAll();
    // The program's context menu of the page (the caller owns it).
    static wxMenu* MakeContextMenu();
    // The page asked for its context menu: a context-menu event of the web view at the
    // pointer, which shows the program's menu.
    void AskForContextMenu();

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnLoadEnded(wxWebViewEvent& event);
    void StartLoad();
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnScriptResult(wxWebViewEvent& event);
    void RunWaiting();

    wxWebView* view_ = nullptr;
    std::string html_;
    bool loaded_ = false;
    // A page is loading (navigation is allowed only then, and only to the page from memory);
    // another page was set meanwhile and loads next.
    bool loading_ = false;
    bool pagePending_ = false;
    std::vector<std::function<void()>> waiting_;
    long lastQuery_ = 0;
    std::map<long, std::function<void(const std::string&)>> queries_;
};
