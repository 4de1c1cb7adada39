#pragma once
// The two go-to dialogs: "Go To Entry" asks for an entry number, "Go To Time" for a date and
// a time of day in hours, minutes, seconds and milliseconds (UTC, as the entries' times).

#include "core/LogEntry.h"
#include "view/data/MaskedTime.h"
#include "view/data/PastedTime.h"

#include <wx/dialog.h>

#include <string>

class wxClipboardTextEvent;
class wxDatePickerCtrl;
class wxDateTime;
class wxIdleEvent;
class wxTextCtrl;

class DlgGoTo : public wxDialog {
public:
    DlgGoTo(wxWindow* parent, unsigned entry);
    unsigned GetEntry() const { return entry_; }
    wxTextCtrl* GetNumberField() const { return number_; }

private:
    bool TransferDataFromWindow() override;

    wxTextCtrl* number_ = nullptr;
    unsigned entry_ = 0;
};

// The strftime picture of the dates Go To Time's Date field shows: the toolkit's locale's short
// date with the century.
std::string DateFieldPicture();

class DlgGoToTime : public wxDialog {
public:
    DlgGoToTime(wxWindow* parent, EntryTime preset);
    EntryTime GetTime() const { return time_; }
    wxTextCtrl* GetTimeField() const { return timeField_; }
    wxDatePickerCtrl* GetDatePicker() const { return date_; }

private:
    bool TransferDataFromWindow() override;
    void OnTimeKeyDown(wxKeyEvent& event);
    void RestoreKeptSelection();
    void OnTimeChar(wxKeyEvent& event);
    void OnTimeChanged(wxCommandEvent& event);
    void OnTimeCut(wxClipboardTextEvent& event);
    void OnTimePaste(wxClipboardTextEvent& event);
    void OnTimeIdle(wxIdleEvent& event);
    void OnDateIdle(wxIdleEvent& event);
    // The picker's date, a year typed with two digits in its century.
    wxDateTime PickedDate() const;
    // Puts the box back into its mask after the toolkit changed it on its own.
    void ReconcileTimeField();
    // A pasted or dropped date and time, or time of day, sets the picker and the box; false
    // for any other text.
    bool ApplyPastedTime(const std::string& text);
    void ShowTimeText(const std::string& text, long from, long to);

    wxTextCtrl* timeField_ = nullptr;
    // The box as the last key found it: the toolkit's input method takes a selection out of the
    // box before the character typed over it arrives.
    std::string keyText_;
    long keyFrom_ = 0;
    long keyTo_ = 0;
    bool keyStateKept_ = false;
    // The selection a character with no place found, set again once the toolkit is done.
    long restoreFrom_ = 0;
    long restoreTo_ = 0;
    bool selectionToRestore_ = false;
    // What the box last showed within its mask, and its selection then: what an edit of the
    // toolkit's own is taken back to.
    std::string shownText_;
    long shownFrom_ = 0;
    long shownTo_ = 0;
    bool reconcilePending_ = false;
    wxDatePickerCtrl* date_ = nullptr;
    EntryTime time_ = 0;
    // How a pasted time is read: the system's ways and the Date field's.
    PastedTimeFormats pastedFormats_;
};
