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

    // Entry numbers are of the log shown; NoEntry is none.
    static constexpr unsigned NoEntry = 0xFFFFFFFFu;

    // Shows the UTF-8 page of no entry, and forgets the places read; null does nothing.
    void SetHtml(const char* html);
    // No entry is focused for a while (a filter's run has not selected it again yet): the empty
    // page, with the entry shown and the reader's place in it set aside.
    void ShowNoEntry();
    // The focused entry's page, as read now: the entry shown, or one set aside, stays or comes
    // back where the reader left it, as far as its page now reaches; any other starts at its top.
    void ShowEntryPage(unsigned entry, const char* html);
    // The log's entries are numbered anew (written again from its start): no place read is kept.
    void ForgetPlaces();
    CtrlHtml* GetHtmlView() const { return html_; }

private:
    // The entry shown, with the reader's place in it, goes aside when another takes its place.
    void SetPageAside();

    // A place belongs to its entry, not to the page's text: a last line still being written
    // keeps it as it grows, and another entry of the same text has a place of its own.
    struct Aside {
        unsigned entry = NoEntry;
        CtrlHtml::Place place;
    };
    CtrlHtml* html_ = nullptr;
    unsigned shown_ = NoEntry;
    // The entries left last, the latest first: a refresh or a filter's run may show another
    // entry for a moment (a filter paused for a build, then run again) or none before the
    // focused entry's page comes back.
    std::vector<Aside> asides_;
};
