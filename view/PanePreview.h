#pragma once
// The "Message" pane: the HTML page of the focused entry's message in a CtrlHtml that fills
// the pane. The frame docks it; the view feeds it.

#include "controls/CtrlHtml.h"

#include <wx/panel.h>

#include <string>
#include <vector>

class PanePreview : public wxPanel {
public:
    PanePreview() = default;
    // Fails when the HTML view cannot be made.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Shows the UTF-8 page; null does nothing.
    void SetHtml(const char* html);
    // The focused entry's page again: the same page changes nothing, another keeps the place read.
    void ShowPageAgain(const char* html);
    // No entry is focused for a while (a filter's run has not selected it again yet): the empty
    // page, with the page shown and the reader's place in it set aside.
    void ShowNoEntry();
    // The focused entry's page: the one shown, or one set aside, stays or comes back where the
    // reader left it.
    void ShowEntryPage(const char* html);
    CtrlHtml* GetHtmlView() const { return html_; }

private:
    // The page shown, with the reader's place in it, goes aside when another takes its place.
    void SetPageAside();

    struct Aside {
        std::string html;
        CtrlHtml::Place place;
    };
    CtrlHtml* html_ = nullptr;
    // The pages left last, the latest first: a refresh or a filter's run may show the entry of
    // another row for a moment (a filter paused for a build, then run again) before the
    // focused entry's page comes back.
    std::vector<Aside> asides_;
};
