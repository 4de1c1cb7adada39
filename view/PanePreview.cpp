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
    ForgetPlaces();
    html_->SetHtml(std::string("\xEF\xBB\xBF") + html);
}

void PanePreview::ForgetPlaces()
{
    asides_.clear();
    shown_ = NoEntry;
}

void PanePreview::SetPageAside()
{
    // So few that the search stays short.
    constexpr std::size_t MaxAsides = 3;
    if (shown_ == NoEntry)
        return;
    std::erase_if(asides_, [this](const Aside& a) { return a.entry == shown_; });
    asides_.insert(asides_.begin(), Aside{shown_, html_->GetPlace()});
    if (asides_.size() > MaxAsides)
        asides_.pop_back();
}

void PanePreview::ShowNoEntry()
{
    if (!html_)
        return;
    static const std::string Empty = std::string("\xEF\xBB\xBF") + EmptyPage;
    SetPageAside();
    shown_ = NoEntry;
    html_->SetHtml(Empty);
}

void PanePreview::ShowEntryPage(unsigned entry, const char* html)
{
    if (!html || !html_)
        return;
    // The entry shown already (its row moved, as when a filter goes off, or its text grew): the
    // place stays.
    if (entry != NoEntry && entry == shown_) {
        html_->ShowPageAgain(std::string("\xEF\xBB\xBF") + html);
        return;
    }
    const auto aside =
        std::find_if(asides_.begin(), asides_.end(), [entry](const Aside& a) { return a.entry == entry; });
    std::optional<CtrlHtml::Place> place;
    if (entry != NoEntry && aside != asides_.end()) {
        place = aside->place;
        asides_.erase(aside);
    }
    SetPageAside();
    shown_ = entry;
    html_->SetHtml(std::string("\xEF\xBB\xBF") + html);
    if (place)
        html_->RestorePlace(*place);
}
