#include "view/PanePreview.h"

#include "controls/CtrlHtml.h"
#include "controls/ToolkitMinimum.h"
#include "view/EntryText.h"

#include <algorithm>
#include <optional>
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
    asides_.clear();
    html_->SetHtml(std::string("\xEF\xBB\xBF") + html);
}

void PanePreview::SetPageAside()
{
    // So few that a long entry's page kept aside costs little.
    constexpr std::size_t MaxAsides = 3;
    const std::string& shown = html_->GetHtml();
    if (shown == EmptyPage)
        return;
    std::erase_if(asides_, [&shown](const Aside& a) { return a.html == shown; });
    asides_.insert(asides_.begin(), Aside{shown, html_->GetPlace()});
    if (asides_.size() > MaxAsides)
        asides_.pop_back();
}

void PanePreview::ShowNoEntry()
{
    if (!html_)
        return;
    static const std::string Empty = std::string("\xEF\xBB\xBF") + EmptyPage;
    SetPageAside();
    html_->SetHtml(Empty);
}

void PanePreview::ShowEntryPage(const char* html)
{
    if (!html || !html_)
        return;
    // The entry shown already (its row moved, as when a filter goes off): the place stays.
    if (html_->GetHtml() == html)
        return;
    const auto aside = std::find_if(asides_.begin(), asides_.end(), [html](const Aside& a) { return a.html == html; });
    const std::optional<CtrlHtml::Place> place =
        aside != asides_.end() ? std::optional<CtrlHtml::Place>(aside->place) : std::nullopt;
    if (aside != asides_.end())
        asides_.erase(aside);
    SetPageAside();
    html_->SetHtml(std::string("\xEF\xBB\xBF") + html);
    if (place)
        html_->RestorePlace(*place);
}

void PanePreview::ShowPageAgain(const char* html)
{
    if (!html || !html_)
        return;
    // A page set aside is the focused entry's own, with its own place.
    const bool aside = std::any_of(asides_.begin(), asides_.end(), [html](const Aside& a) { return a.html == html; });
    if (aside && html_->GetHtml() != html) {
        ShowEntryPage(html);
        return;
    }
    html_->ShowPageAgain(std::string("\xEF\xBB\xBF") + html);
}
