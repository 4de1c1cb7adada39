#pragma once
// DlgStatus: the modeless progress dialog that long operations on the UI thread show: a
// progress bar, a line with the percentage and the number of entries, a line saying what is
// being done, and a Cancel button that the operation polls. While it is shown its owner is
// disabled; the operation keeps the program responsive by letting the dialog handle waiting
// events (in the position operations, PumpMessages and WaitForHandle).
//
// Every position operation also works when the window could not be created: only the bar and
// the event handling are skipped. Keep the object on the stack of the operation (its window
// goes with it; never Destroy it there: wx would delete it at idle time), or make it with new
// and end it with Destroy.

#include "platform/Event.h"

#include "controls/ProgressPump.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class wxGauge;
class wxStaticText;

class DlgStatus : public wxDialog {
public:
    enum {
        IDD = 221,
        IDC_PROGRESS = 1003,
        IDC_PERCENT = 1004,
        IDC_TEXT = 1017,
        IDC_CANCEL = 1018,
    };

    DlgStatus();
    ~DlgStatus() override;

    // Shows the dialog modelessly with text in the line of what is being done; the owner is
    // the given window's top-level window (the main window when none is given).
    bool Create(wxWindow* owner, const std::string& text);
    bool Destroy() override;

    void SetText(const std::string& text);
    // Range 0 to max; also clears the cancelled flag.
    void SetRange(int max);
    void SetStep(int step);
    // Answers the previous position of the bar (0 without a window).
    int SetProgress(int pos);
    int OffsetPos(int delta);
    int StepIt();
    bool IsCancelled() const { return m_cancelled; }
    void PumpMessages();

    // Waits for an event, or for input (which is then handled), at most about 90 ms in all:
    // 0 when the event was signalled, -1 on time-out. Callers loop, testing IsCancelled.
    int WaitForHandle(Event& event);
    // The same for anything that can wait with a time-out (true when signalled).
    int WaitForHandle(const std::function<bool(unsigned timeoutMs)>& wait);

    int GetProgressPosition() const { return m_position; }
    int GetRangeMin() const { return m_minimum; }
    int GetRangeMax() const { return m_maximum; }
    int GetStep() const { return m_step; }
    wxString GetPercentText() const;

protected:
    // Writes the percentage line (only called when the text differs from the line's).
    virtual void WriteProgressText(const wxString& text);

private:
    void UpdateText(int position);
    void SetBar(int position);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void EndOwnership();

    OwnerDisabler m_owner;
    bool m_created = false;
    bool m_cancelled = false;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_step = 1;
    int m_position = 0;
    int m_barPosition = 0;
    wxGauge* m_progress = nullptr;
    wxStaticText* m_percent = nullptr;
    wxStaticText* m_text = nullptr;
};
