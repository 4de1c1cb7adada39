#pragma once
// StatusBar: the main frame's status bar. From left to right: the message pane (coloured by
// severity), the number of the selected entry, the progress of indexing and filtering, an
// icon telling whether a filter is in force (its tip names the filter), and a clock.
//
// It draws itself (the platform's bar can neither colour one pane nor give each pane its own
// icon and tip). A click on a pane other than the message pane posts a menu command with the
// pane's id to the parent window.

#include "controls/ProgressText.h"
#include "platform/WinTypes.h"

#include <wx/bitmap.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <ctime>
#include <string>
#include <vector>

// "Entry " and the number with "," separators; "Entry " alone for a negative number.
std::string EntryNumberText(int entry);
// 24-hour time with two digits a field: "14:05:09".
std::string ClockText(const std::tm& time);
// A pane's text on the one line a pane has: each line break, with the blanks around it, becomes
// one blank.
std::string StatusLineText(const std::string& text);
// Pane widths for a bar of the given width: each pane its own width. Of the extra space, a
// stretching pane whose text wants more first gets what it wants (wants: by pane, may be
// shorter), and the rest is shared equally by the stretching panes. A bar too narrow for all
// takes the room from the first pane (the message pane gives way), never from the others.
std::vector<int> LayoutStatusPanes(int total, const std::vector<int>& widths, const std::vector<bool>& stretch,
                                   const std::vector<int>& wants = {});

class StatusBar : public wxStatusBar {
public:
    enum {
        // The status bar's command id; wxWidgets takes window ids below 32767 only, so the
        // window itself is made with an id of its own (Create's default).
        ID_STATUSBAR = 0xE801,
        ID_INDICATOR_MESSAGE = 0,
        ID_INDICATOR_ENTRY = 101,
        ID_INDICATOR_FILTER = 102,
        ID_INDICATOR_TIME = 103,
        ID_INDICATOR_PROGRESS = 104,
    };
    // Pane positions.
    enum { PaneMessage = 0, PaneEntry = 1, PaneProgress = 2, PaneFilter = 3, PaneClock = 4 };
    static constexpr int ClockTimerId = 1;

    StatusBar();
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~StatusBar() override;

    // Sets up the panes, tips and the clock; called once right after creation.
    bool SetupPanes();

    // Text of the message pane, coloured by the message-box icon bits of iconFlags. A text the
    // pane cannot show whole is its tip.
    void SetMessage(const std::string& text, unsigned iconFlags);
    // The entry pane's text; painted before the call returns unless paintNow is false.
    void SetEntryNumber(int entry, bool paintNow = true);
    // filterIndex -1 when no filter is in force, else 0 or more.
    void SetFilterState(int filterIndex, const std::string& name);
    // The progress pane's bar shows the work the user waits for, and never goes back while it
    // shows (IsPaneProgressEnabled and GetPaneProgress of PaneProgress tell whether it shows and
    // its value). A piece of the work (an index build, a filter's run) starts: a bar not shown
    // starts at 0; one shown goes on from where it stands (JoinedProgress).
    void StartProgress();
    // The current piece's own progress, in percent.
    void SetProgress(int percent);
    // The work ended: the bar goes.
    void EndProgress();
    // Sets a pane's width to its content.
    void FitPaneWidth(int index);

    // Pane functions.
    int CommandToIndex(int id) const;
    int GetPaneId(int index) const;
    void SetPaneText(int index, const std::string& text, bool update = true);
    std::string GetPaneText(int index) const;
    void SetTipText(int index, const std::string& tip);
    // The message pane's tip is its whole text while the pane shows it cut, else empty.
    std::string GetTipText(int index) const;
    int GetPaneWidth(int index) const;
    void SetPaneWidth(int index, int width);
    // Background of a pane; an invalid colour is the default.
    void SetPaneBackgroundColor(int index, const wxColour& colour);
    wxColour GetPaneBackgroundColor(int index) const;
    // The pane's progress bar: total -1 turns it off.
    void EnablePaneProgressBar(int index, long total = 100, bool displayText = true);
    void SetPaneProgress(int index, long value);
    long GetPaneProgress(int index) const;
    bool IsPaneProgressEnabled(int index) const;
    // The icon the filter pane shows (0 no filter, 1 filter in force).
    int GetFilterIcon() const { return m_filterIcon; }
    // The pane under a point of the bar, -1 when none.
    int PaneFromPoint(const wxPoint& point) const;
    wxRect GetPaneRect(int index) const;
    // Puts the current time into the clock pane (the timer does it every second).
    void UpdateClock();

protected:
    void DoUpdateStatusText(int number) override;

private:
    struct Pane {
        int id = 0;
        int width = 0;
        bool stretch = false;
        bool borders = true;
        std::string tip;
        wxColour background;
        wxBitmap icon;
        long progressTotal = -1;
        long progress = 0;
        bool progressText = true;
    };

    void LayoutPanes();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    int TextWidth(const std::string& text) const;

    std::vector<Pane> m_panes;
    std::vector<wxRect> m_rects;
    std::vector<wxBitmap> m_filterIcons;
    JoinedProgress m_progress;
    int m_filterIcon = 0;
    std::size_t m_longestEntryText = 0;
    int m_tipPane = -1;
    wxTimer m_clock;
};
