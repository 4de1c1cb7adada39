#include "view/PanePreview.h"

#include "controls/CtrlHtml.h"

#include <wx/sizer.h>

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
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html_, 1, wxEXPAND);
    SetSizer(sizer);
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
    html_->SetHtml(std::string("\xEF\xBB\xBF") + html);
}
