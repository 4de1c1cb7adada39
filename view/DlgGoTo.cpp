#include "view/DlgGoTo.h"

#include "controls/UiText.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool IsDigitPlace(const std::string& text, std::size_t i)
{
    return i < text.size() && text[i] != ':' && text[i] != '.';
}

wxSizer* Buttons(wxDialog* dialog)
{
    return dialog->CreateSeparatedButtonSizer(wxOK | wxCANCEL);
}

} // namespace

DlgGoTo::DlgGoTo(wxWindow* parent, unsigned entry) : wxDialog(parent, wxID_ANY, "Go To Entry"), entry_(entry)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Entry Number:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    number_ = new wxTextCtrl(this, 1000, wxString::Format("%u", entry), wxDefaultPosition, wxSize(140, -1), 0,
                             wxTextValidator(wxFILTER_DIGITS));
    row->Add(number_, 1, wxEXPAND);
    sizer->Add(row, 0, wxEXPAND | wxALL, 11);
    sizer->Add(Buttons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 11);
    SetSizerAndFit(sizer);
    number_->SelectAll();
    number_->SetFocus();
}

bool DlgGoTo::TransferDataFromWindow()
{
    const std::string text = ToUtf8(number_->GetValue());
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // Beyond the last entry goes to the last entry.
    entry_ = value > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<unsigned>(value);
    return true;
}

std::string FormatMaskedTime(int hour, int minute, int second, int milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", hour % 100, minute % 100, second % 100,
                  milliseconds % 1000);
    return text;
}

int TypeMaskedDigit(std::string& text, int caret, char digit)
{
    std::size_t i = caret < 0 ? 0 : static_cast<std::size_t>(caret);
    while (i < text.size() && !IsDigitPlace(text, i))
        ++i;
    if (i >= text.size())
        return -1;
    text[i] = digit;
    ++i;
    while (i < text.size() && !IsDigitPlace(text, i))
        ++i;
    return static_cast<int>(i);
}

int EraseMaskedDigit(std::string& text, int caret)
{
    int i = caret - 1;
    while (i >= 0 && !IsDigitPlace(text, static_cast<std::size_t>(i)))
        --i;
    if (i < 0)
        return 0;
    text[static_cast<std::size_t>(i)] = '_';
    return i;
}

void ReadMaskedTime(const std::string& text, int& hour, int& minute, int& second, int& milliseconds)
{
    int digits[9] = {};
    int n = 0;
    for (std::size_t i = 0; i < text.size() && n < 9; ++i) {
        if (!IsDigitPlace(text, i))
            continue;
        digits[n++] = text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0;
    }
    hour = digits[0] * 10 + digits[1];
    minute = digits[2] * 10 + digits[3];
    second = digits[4] * 10 + digits[5];
    milliseconds = digits[6] * 100 + digits[7] * 10 + digits[8];
}

DlgGoToTime::DlgGoToTime(wxWindow* parent, EntryTime preset) : wxDialog(parent, wxID_ANY, "Go To Time"), time_(preset)
{
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(U64ToFileTime(preset), st))
        st = SYSTEMTIME{};
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "Time:"), 0, wxALIGN_CENTER_VERTICAL);
    timeField_ =
        new wxTextCtrl(this, 1022, ToWxString(FormatMaskedTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds)),
                       wxDefaultPosition, wxSize(140, -1));
    timeField_->Bind(wxEVT_CHAR, &DlgGoToTime::OnTimeChar, this);
    grid->Add(timeField_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Date:"), 0, wxALIGN_CENTER_VERTICAL);
    wxDateTime date;
    if (st.wYear >= 1601)
        date.Set(static_cast<wxDateTime::wxDateTime_t>(st.wDay), static_cast<wxDateTime::Month>(st.wMonth - 1),
                 static_cast<int>(st.wYear));
    else
        date = wxDateTime::Today();
    date_ = new wxDatePickerCtrl(this, 1033, date, wxDefaultPosition, wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    grid->Add(date_, 1, wxEXPAND);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 11);
    sizer->Add(Buttons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 11);
    SetSizerAndFit(sizer);
    timeField_->SetFocus();
    timeField_->SetInsertionPoint(0);
}

void DlgGoToTime::OnTimeChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    std::string text = ToUtf8(timeField_->GetValue());
    if (text.size() != std::string(TimeTemplate).size())
        text = TimeTemplate;
    long from = 0;
    long to = 0;
    timeField_->GetSelection(&from, &to);
    int caret = static_cast<int>(from);
    if (key >= '0' && key <= '9') {
        caret = TypeMaskedDigit(text, caret, static_cast<char>(key));
        if (caret < 0)
            return;
    } else if (key == WXK_BACK) {
        caret = EraseMaskedDigit(text, caret);
    } else if (key == WXK_DELETE) {
        if (IsDigitPlace(text, static_cast<std::size_t>(caret)))
            text[static_cast<std::size_t>(caret)] = '_';
    } else if (key < WXK_SPACE || key >= WXK_START || event.HasAnyModifiers()) {
        // Navigation, Tab, Enter and shortcuts keep their meaning.
        event.Skip();
        return;
    } else {
        return;
    }
    timeField_->ChangeValue(ToWxString(text));
    timeField_->SetInsertionPoint(caret);
}

bool DlgGoToTime::TransferDataFromWindow()
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
    ReadMaskedTime(ToUtf8(timeField_->GetValue()), hour, minute, second, milliseconds);
    const wxDateTime date = date_->GetValue();
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(date.GetYear());
    st.wMonth = static_cast<WORD>(date.GetMonth() + 1);
    st.wDay = static_cast<WORD>(date.GetDay());
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(milliseconds);
    FILETIME ft{};
    if (!SystemTimeToFileTime(st, ft)) {
        // A time of day that does not exist (25 hours, 61 minutes): the field is corrected.
        wxBell();
        timeField_->SetFocus();
        return false;
    }
    time_ = FileTimeToU64(ft);
    return true;
}
