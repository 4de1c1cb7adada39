#include "view/PanePreview.h"

#include "controls/CtrlHtml.h"
#include "controls/ToolkitMinimum.h"
#include "view/EntryText.h"

#include <algorithm>
#include <string>

bool PanePreview::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    html_ = new CtrlHtml;
    if (!html_->Create(this)) {
        html_->Destroy();
        html_ = nullptr;
        return false;
    }
    // The page fills the pane, and never gets less than its scroll bars need: a pane smaller
    // than that shows a part of it.
    const wxSize least = ToolkitMinimumSize(html_);
    SetMinSize(least);
    Bind(wxEVT_SIZE, [this, least](wxSizeEvent& event) {
        const wxSize client = GetClientSize();
        html_->SetSize(0, 0, std::max(client.x, least.x), std::max(client.y, least.y));
        event.Skip();
    });
    // The Filter item of the page's menu is taken here and does nothing.
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) {}, ID_HTML_FILTER);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) {
        if (html_)
            html_->SetFocus();
    });
    return true;
}

void PanePreview::SetHtml(const char* html)
{
    if (!html || !html_)
        return;
    asideHtml_.clear();
    html_->SetHtml(std::string("\xEF\xBB\xBF") + html);
}

void PanePreview::ShowNoEntry()
{
    if (!html_)
        return;
    static const std::string Empty = std::string("\xEF\xBB\xBF") + EmptyPage;
    if (html_->GetHtml() != EmptyPage) {
        asideHtml_ = html_->GetHtml();
        asidePlace_ = html_->GetPlace();
    }
    html_->SetHtml(Empty);
}

void PanePreview::ShowEntryPage(const char* html)
{
    if (!html || !html_)
        return;
    const bool aside = !asideHtml_.empty() && asideHtml_ == html;
    asideHtml_.clear();
    // The entry shown already (its row moved, as when a filter goes off): the place stays.
    if (html_->GetHtml() == html)
        return;
    html_->SetHtml(std::string("\xEF\xBB\xBF") + html);
    if (aside)
        html_->RestorePlace(asidePlace_);
}

void PanePreview::ShowPageAgain(const char* html)
{
    if (!html || !html_)
        return;
    html_->ShowPageAgain(std::string("\xEF\xBB\xBF") + html);
}
