#include "controls/CtrlHtml.h"

#include "controls/UiText.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <dlfcn.h>

#include <memory>

namespace {

// wxWidgets takes menu item ids below 0x7FFF only: the Filter item carries its command less
// this offset.
constexpr int MenuIdOffset = 8000;
constexpr const char* BlankUrl = "about:blank";

// Scripts of the pages off through the WebKit back end's settings: no script element, event
// attribute or script address of a page runs, while the control's own queries still do. When
// the back end cannot turn off only the pages' scripts, every script is off. Looked up at run
// time: the WebKit library comes with the web view, and the build needs no WebKit headers.
bool DisablePageScripts(wxWebView* view)
{
    using GetSettingsFn = void* (*)(void*);
    using SetFlagFn = void (*)(void*, int);
    static const auto getSettings =
        reinterpret_cast<GetSettingsFn>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
    static const auto enableMarkupScripts =
        reinterpret_cast<SetFlagFn>(dlsym(RTLD_DEFAULT, "webkit_settings_set_enable_javascript_markup"));
    static const auto enableScripts =
        reinterpret_cast<SetFlagFn>(dlsym(RTLD_DEFAULT, "webkit_settings_set_enable_javascript"));
    void* native = view->GetNativeBackend();
    void* settings = getSettings && native ? getSettings(native) : nullptr;
    if (!settings)
        return false;
    if (enableMarkupScripts) {
        enableMarkupScripts(settings, 0);
        return true;
    }
    if (enableScripts)
        enableScripts(settings, 0);
    return enableScripts != nullptr;
}

// WebKit's "context-menu" signal: the page asks for its menu. The program's menu is asked for
// instead (as a context-menu event of the web view, once this signal has returned) and
// WebKit's own is never shown.
int OnWebKitContextMenu(void*, void*, void*, void*, void* data)
{
    auto* html = static_cast<CtrlHtml*>(data);
    html->CallAfter([html] { html->AskForContextMenu(); });
    return 1;
}

// Connects that signal through the GObject library the web view comes with.
bool ConnectContextMenu(wxWebView* view, CtrlHtml* html)
{
    using Callback = void (*)();
    using ConnectFn = unsigned long (*)(void*, const char*, Callback, void*, void*, int);
    static const auto connect = reinterpret_cast<ConnectFn>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    void* native = view->GetNativeBackend();
    if (!connect || !native)
        return false;
    return connect(native, "context-menu", reinterpret_cast<Callback>(&OnWebKitContextMenu), html, nullptr, 0) != 0;
}

} // namespace

bool CtrlHtml::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxSize(1, 1), wxTAB_TRAVERSAL | wxBORDER_NONE))
        return false;
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
        return false;
    view_ = wxWebView::New(this, wxID_ANY, BlankUrl, wxDefaultPosition, wxDefaultSize, wxWebViewBackendDefault,
                           wxBORDER_NONE);
    if (!view_)
        return false;
    if (!DisablePageScripts(view_)) {
        // No page built from log text is shown with its scripts running.
        view_->Destroy();
        view_ = nullptr;
        return false;
    }
    // wxWidgets' own handler of the signal lets it pass while the menu is enabled; the one
    // connected here then answers it. Without it, no menu at all rather than the browser's.
    if (!ConnectContextMenu(view_, this))
        view_->EnableContextMenu(false);
    view_->EnableHistory(false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    view_->Bind(wxEVT_WEBVIEW_NAVIGATING, &CtrlHtml::OnNavigating, this);
    // The blank page of the start loads first; pages set meanwhile wait for it.
    loading_ = true;
    view_->Bind(wxEVT_WEBVIEW_LOADED, &CtrlHtml::OnLoadEnded, this);
    view_->Bind(wxEVT_WEBVIEW_ERROR, &CtrlHtml::OnLoadEnded, this);
    view_->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& e) { e.Veto(); });
    view_->Bind(wxEVT_CONTEXT_MENU, &CtrlHtml::OnContextMenu, this);
    view_->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CtrlHtml::OnScriptResult, this);
    Bind(wxEVT_MENU, &CtrlHtml::OnMenu, this);
    return true;
}

void CtrlHtml::SetHtml(const std::string& html)
{
    static constexpr std::string_view Bom = "\xEF\xBB\xBF";
    std::string_view page(html);
    if (page.substr(0, Bom.size()) == Bom)
        page.remove_prefix(Bom.size());
    html_.assign(page);
    if (!view_)
        return;
    loaded_ = false;
    // One load at a time: a page set while another loads follows when that one has ended.
    pagePending_ = true;
    if (!loading_)
        StartLoad();
}

void CtrlHtml::StartLoad()
{
    loading_ = true;
    pagePending_ = false;
    view_->SetPage(ToWxString(html_), BlankUrl);
}

void CtrlHtml::OnNavigating(wxWebViewEvent& event)
{
    // Only the pages set from memory load; a link, a form or a redirect in a page goes nowhere.
    if (loading_ && event.GetURL().StartsWith(BlankUrl))
        return;
    event.Veto();
}

void CtrlHtml::OnLoadEnded(wxWebViewEvent& event)
{
    event.Skip();
    if (!loading_)
        return;
    loading_ = false;
    if (pagePending_) {
        StartLoad();
        return;
    }
    loaded_ = true;
    // A page may mark a place to show first (a source file at its logged line). Its own jump
    // would be a script, and page scripts are off: the control scrolls there itself.
    if (html_.find("name='gotoLineNbr'") != std::string::npos)
        view_->RunScriptAsync("var a = document.getElementsByName('gotoLineNbr')[0]; if (a) a.scrollIntoView();");
    RunWaiting();
}

void CtrlHtml::WhenLoaded(std::function<void()> done)
{
    if (loaded_ || !view_) {
        done();
        return;
    }
    waiting_.push_back(std::move(done));
}

void CtrlHtml::RunWaiting()
{
    std::vector<std::function<void()>> calls;
    calls.swap(waiting_);
    for (auto& call : calls)
        call();
}

void CtrlHtml::FindText(const std::wstring& text, bool matchCase, bool wholeWord)
{
    if (!view_ || text.empty())
        return;
    const wxString what(text);
    int flags = wxWEBVIEW_FIND_HIGHLIGHT_RESULT;
    if (matchCase)
        flags |= wxWEBVIEW_FIND_MATCH_CASE;
    if (wholeWord)
        flags |= wxWEBVIEW_FIND_ENTIRE_WORD;
    WhenLoaded([this, what, flags] {
        // Each search starts again from the top, so it finds the first occurrence.
        view_->Find(wxString());
        view_->Find(what, flags);
    });
}

void CtrlHtml::RequestText(bool selectionOnly, std::function<void(const std::string&)> done)
{
    if (!view_) {
        done(std::string());
        return;
    }
    WhenLoaded([this, selectionOnly, done = std::move(done)]() mutable {
        const long id = ++lastQuery_;
        queries_[id] = std::move(done);
        view_->RunScriptAsync(selectionOnly ? "window.getSelection().toString()" : "document.body.innerText",
                              reinterpret_cast<void*>(id));
    });
}

void CtrlHtml::OnScriptResult(wxWebViewEvent& event)
{
    const auto found = queries_.find(reinterpret_cast<long>(event.GetClientData()));
    if (found == queries_.end())
        return;
    auto done = std::move(found->second);
    queries_.erase(found);
    done(event.IsError() ? std::string() : ToUtf8(event.GetString()));
}

void CtrlHtml::Copy()
{
    if (view_)
        view_->Copy();
}

void CtrlHtml::SelectAll()
{
    if (view_)
        view_->SelectAll();
}

wxMenu* CtrlHtml::MakeContextMenu()
{
    auto* menu = new wxMenu;
    menu->Append(ID_HTML_COPY, "&Copy\tCtrl+C");
    menu->Append(ID_HTML_SELECT_ALL, "Select &All\tCtrl+A");
    menu->AppendSeparator();
    menu->Append(ID_HTML_FILTER - MenuIdOffset, "&Filter");
    return menu;
}

void CtrlHtml::AskForContextMenu()
{
    if (!view_)
        return;
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, view_->GetId(), wxGetMousePosition());
    event.SetEventObject(view_);
    view_->GetEventHandler()->ProcessEvent(event);
}

void CtrlHtml::OnContextMenu(wxContextMenuEvent& event)
{
    std::unique_ptr<wxMenu> menu(MakeContextMenu());
    wxPoint point = event.GetPosition();
    point = point == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(point);
    PopupMenu(menu.get(), point);
}

void CtrlHtml::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_HTML_COPY:
        Copy();
        break;
    case ID_HTML_SELECT_ALL:
        SelectAll();
        break;
    case ID_HTML_FILTER - MenuIdOffset: {
        wxCommandEvent filter(wxEVT_MENU, ID_HTML_FILTER);
        filter.SetEventObject(this);
        if (GetParent())
            GetParent()->GetEventHandler()->ProcessEvent(filter);
        break;
    }
    default:
        event.Skip();
    }
}
