#pragma once
// The two go-to dialogs: "Go To Entry" asks for an entry number, "Go To Time" for a date and
// a time of day in hours, minutes, seconds and milliseconds (UTC, as the entries' times).

#include "core/LogEntry.h"
#include "view/data/MaskedTime.h"

#include <wx/dialog.h>

#include <string>

class wxDatePickerCtrl;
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
    wxDatePickerCtrl* date_ = nullptr;
    EntryTime time_ = 0;
};
