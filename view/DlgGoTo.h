#pragma once
// The two go-to dialogs: "Go To Entry" asks for an entry number, "Go To Time" for a date and
// a time of day in hours, minutes, seconds and milliseconds (UTC, as the entries' times).

#include "core/LogEntry.h"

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

// The time field's template: the digits typed fill its places; a place left open reads as 0.
inline constexpr const char* TimeTemplate = "__:__:__.___";

// The template with the time of day written into it ("13:05:07.045").
std::string FormatMaskedTime(int hour, int minute, int second, int milliseconds);
// Puts the digit at the first digit place at or after caret; answers the caret after it, or
// -1 when there is no place left.
int TypeMaskedDigit(std::string& text, int caret, char digit);
// Clears the digit place in front of caret; answers the new caret.
int EraseMaskedDigit(std::string& text, int caret);
// The nine digits as hours, minutes, seconds and milliseconds; open places read as 0.
void ReadMaskedTime(const std::string& text, int& hour, int& minute, int& second, int& milliseconds);

class DlgGoToTime : public wxDialog {
public:
    DlgGoToTime(wxWindow* parent, EntryTime preset);
    EntryTime GetTime() const { return time_; }
    wxTextCtrl* GetTimeField() const { return timeField_; }
    wxDatePickerCtrl* GetDatePicker() const { return date_; }

private:
    bool TransferDataFromWindow() override;
    void OnTimeChar(wxKeyEvent& event);

    wxTextCtrl* timeField_ = nullptr;
    wxDatePickerCtrl* date_ = nullptr;
    EntryTime time_ = 0;
};
