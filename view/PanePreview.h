#pragma once
// The "Message" pane: the HTML page of the focused entry's message in a CtrlHtml that fills
// the pane. The frame docks it; the view feeds it.

#include <wx/panel.h>

class CtrlHtml;

class PanePreview : public wxPanel {
public:
    PanePreview() = default;
    // Fails when the HTML view cannot be made.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Shows the UTF-8 page; null does nothing.
    void SetHtml(const char* html);
    // The focused entry's page again: the same page changes nothing, another keeps the place read.
    void ShowPageAgain(const char* html);
    CtrlHtml* GetHtmlView() const { return html_; }

private:
    CtrlHtml* html_ = nullptr;
};
