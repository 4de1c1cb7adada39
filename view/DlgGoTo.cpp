#include "view/DlgGoTo.h"

#include "controls/UiText.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uilocale.h>
#include <wx/valtext.h>

#include <cstdlib>

namespace {

wxSizer* Buttons(wxDialog* dialog)
{
    return dialog->CreateSeparatedButtonSizer(wxOK | wxCANCEL);
}

} // namespace

std::string DateFieldPicture()
{
    // As the toolkit's date picker makes its own (it shows the century).
    wxString picture = wxUILocale::GetCurrent().GetInfo(wxLOCALE_SHORT_DATE_FMT);
    picture.Replace("%y", "%Y");
    return ToUtf8(picture);
}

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

DlgGoToTime::DlgGoToTime(wxWindow* parent, EntryTime preset) : wxDialog(parent, wxID_ANY, "Go To Time"), time_(preset)
{
    pastedFormats_ = SystemPastedTimeFormats();
    pastedFormats_.dateField = DateFieldPicture();
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(U64ToFileTime(preset), st))
        st = SYSTEMTIME{};
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "Time:"), 0, wxALIGN_CENTER_VERTICAL);
    timeField_ =
        new wxTextCtrl(this, 1022, ToWxString(FormatMaskedTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds)),
                       wxDefaultPosition, wxSize(140, -1));
    timeField_->Bind(wxEVT_KEY_DOWN, &DlgGoToTime::OnTimeKeyDown, this);
    timeField_->Bind(wxEVT_CHAR, &DlgGoToTime::OnTimeChar, this);
    // Cut and paste (keys and the box's menu) would edit the text past the mask: they are
    // taken here. Whatever else the toolkit does to the text is put back into the mask.
    timeField_->Bind(wxEVT_TEXT_CUT, &DlgGoToTime::OnTimeCut, this);
    timeField_->Bind(wxEVT_TEXT_PASTE, &DlgGoToTime::OnTimePaste, this);
    timeField_->Bind(wxEVT_TEXT, &DlgGoToTime::OnTimeChanged, this);
    timeField_->Bind(wxEVT_IDLE, &DlgGoToTime::OnTimeIdle, this);
    shownText_ = ToUtf8(timeField_->GetValue());
    grid->Add(timeField_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Date:"), 0, wxALIGN_CENTER_VERTICAL);
    wxDateTime date;
    if (st.wYear >= 1601)
        date.Set(static_cast<wxDateTime::wxDateTime_t>(st.wDay), static_cast<wxDateTime::Month>(st.wMonth - 1),
                 static_cast<int>(st.wYear));
    else
        date = wxDateTime::Today();
    date_ = new wxDatePickerCtrl(this, 1033, date, wxDefaultPosition, wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    date_->Bind(wxEVT_IDLE, &DlgGoToTime::OnDateIdle, this);
    grid->Add(date_, 1, wxEXPAND);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 11);
    sizer->Add(Buttons(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 11);
    SetSizerAndFit(sizer);
    timeField_->SetFocus();
    timeField_->SetInsertionPoint(0);
}

void DlgGoToTime::RestoreKeptSelection()
{
    if (!selectionToRestore_)
        return;
    selectionToRestore_ = false;
    timeField_->SetSelection(restoreFrom_, restoreTo_);
}

void DlgGoToTime::OnTimeKeyDown(wxKeyEvent& event)
{
    // A key that comes before the selection was set again finds it all the same.
    RestoreKeptSelection();
    keyText_ = ToUtf8(timeField_->GetValue());
    timeField_->GetSelection(&keyFrom_, &keyTo_);
    keyStateKept_ = true;
    event.Skip();
}

void DlgGoToTime::OnTimeChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool digit = key >= '0' && key <= '9';
    const bool erase = key == WXK_BACK || key == WXK_DELETE;
    const bool kept = keyStateKept_;
    keyStateKept_ = false;
    // Navigation, Tab, Enter and shortcuts keep their meaning (Shift only makes a character).
    if (!digit && !erase && (key < WXK_SPACE || key >= WXK_START || event.HasModifiers())) {
        event.Skip();
        return;
    }
    std::string before = kept ? keyText_ : ToUtf8(timeField_->GetValue());
    long from = keyFrom_;
    long to = keyTo_;
    if (!kept)
        timeField_->GetSelection(&from, &to);
    if (static_cast<int>(before.size()) != TimeTemplateLength) {
        before = TimeTemplate;
        from = to = 0;
    }
    std::string text = before;
    int caret = -1;
    if (digit)
        caret = TypeMaskedDigit(text, static_cast<int>(from), static_cast<int>(to), static_cast<char>(key));
    else if (key == WXK_BACK)
        caret = EraseMaskedBackward(text, static_cast<int>(from), static_cast<int>(to));
    else if (key == WXK_DELETE)
        caret = EraseMaskedForward(text, static_cast<int>(from), static_cast<int>(to));
    if (caret < 0) {
        // A character with no place in the box: the box stays as the key found it. The input
        // method puts its caret after this handler, so the selection is set again after it.
        ShowTimeText(before, from, to);
        restoreFrom_ = from;
        restoreTo_ = to;
        selectionToRestore_ = true;
        CallAfter(&DlgGoToTime::RestoreKeptSelection);
        return;
    }
    ShowTimeText(text, caret, caret);
}

void DlgGoToTime::ShowTimeText(const std::string& text, long from, long to)
{
    timeField_->ChangeValue(ToWxString(text));
    timeField_->SetSelection(from, to);
    shownText_ = text;
    shownFrom_ = from;
    shownTo_ = to;
}

void DlgGoToTime::OnTimeIdle(wxIdleEvent& event)
{
    // The selection an edit of the toolkit's own (its menu's Delete) acts on.
    if (!reconcilePending_ && ToUtf8(timeField_->GetValue()) == shownText_)
        timeField_->GetSelection(&shownFrom_, &shownTo_);
    event.Skip();
}

wxDateTime DlgGoToTime::PickedDate() const
{
    wxDateTime date = date_->GetValue();
    if (date.IsValid() && date.GetYear() >= 0 && date.GetYear() < 100)
        date.SetYear(YearOfTwoDigits(date.GetYear()));
    return date;
}

void DlgGoToTime::OnDateIdle(wxIdleEvent& event)
{
    event.Skip();
    // The field reads "12/16/26" as the year 26, which no entry has: once the field is left,
    // the year is the one its two digits mean. Not while it is typed: "2026" begins as "2".
    const wxDateTime picked = date_->GetValue();
    if (!picked.IsValid() || picked.GetYear() >= 100)
        return;
    wxWindow* focus = FindFocus();
    if (focus && (focus == date_ || date_->IsDescendant(focus)))
        return;
    date_->SetValue(PickedDate());
}

void DlgGoToTime::OnTimeChanged(wxCommandEvent& event)
{
    // After the toolkit is done: a typed key's own handler may still put the box right.
    if (!reconcilePending_) {
        reconcilePending_ = true;
        CallAfter(&DlgGoToTime::ReconcileTimeField);
    }
    event.Skip();
}

void DlgGoToTime::ReconcileTimeField()
{
    reconcilePending_ = false;
    const std::string changed = ToUtf8(timeField_->GetValue());
    if (changed == shownText_)
        return;
    // A drop or a paste of the primary selection (the middle button) of a whole time.
    if (ApplyPastedTime(
            InsertedMaskedText(shownText_, static_cast<int>(shownFrom_), static_cast<int>(shownTo_), changed)))
        return;
    std::string text = shownText_;
    const int caret = ReconcileMaskedText(text, static_cast<int>(shownFrom_), static_cast<int>(shownTo_), changed);
    ShowTimeText(text, caret, caret);
}

bool DlgGoToTime::ApplyPastedTime(const std::string& text)
{
    const PastedTime pasted = ReadPastedTime(text, pastedFormats_);
    if (pasted.kind != PastedTime::Kind::TimeOfDay && pasted.kind != PastedTime::Kind::DateAndTime)
        return false;
    if (pasted.kind == PastedTime::Kind::DateAndTime)
        date_->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(pasted.day),
                                   static_cast<wxDateTime::Month>(pasted.month - 1), pasted.year));
    ShowTimeText(FormatMaskedTime(pasted.hour, pasted.minute, pasted.second, pasted.milliseconds), TimeTemplateLength,
                 TimeTemplateLength);
    return true;
}

void DlgGoToTime::OnTimeCut(wxClipboardTextEvent&)
{
    ReconcileTimeField();
    long from = 0;
    long to = 0;
    timeField_->GetSelection(&from, &to);
    if (from == to)
        return;
    // The places are copied as shown, then opened.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(timeField_->GetRange(from, to)));
        wxTheClipboard->Close();
    }
    std::string text = shownText_;
    BlankMaskedPlaces(text, static_cast<int>(from), static_cast<int>(to));
    ShowTimeText(text, from, from);
}

void DlgGoToTime::OnTimePaste(wxClipboardTextEvent&)
{
    ReconcileTimeField();
    wxString pasted;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
            pasted = data.GetText();
        wxTheClipboard->Close();
    }
    // A time as logs and the system write it sets the box (and the picker when it has a date);
    // digits and pieces of the box are taken as typed; any other text changes nothing.
    const std::string pastedText = ToUtf8(pasted);
    if (ApplyPastedTime(pastedText))
        return;
    if (ReadPastedTime(pastedText, pastedFormats_).kind != PastedTime::Kind::Typed)
        return;
    long from = 0;
    long to = 0;
    timeField_->GetSelection(&from, &to);
    std::string text = shownText_;
    const int caret = TypeMaskedText(text, static_cast<int>(from), static_cast<int>(to), pastedText);
    if (caret >= 0)
        ShowTimeText(text, caret, caret);
}

bool DlgGoToTime::TransferDataFromWindow()
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
    if (!ReadMaskedTime(ToUtf8(timeField_->GetValue()), hour, minute, second, milliseconds)) {
        // Never read a text that is not a time as one.
        wxBell();
        timeField_->SetFocus();
        return false;
    }
    const wxDateTime date = PickedDate();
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
