/*
 * Rows for a property grid of options: a read-only text with a button, a number with a spin
 * editor, and a font that can be limited to fixed-pitch faces. The limited font row narrows its
 * own face list and opens DlgFixedFont in place of the usual font dialog; both take their faces
 * from FixedPitchFaces. FontFromOption and OptionFromFont convert between wxFont and the stored
 * form, a UTF-8 face name and a size in tenths of a point.
 */
#include "app/OptionsPropertyRows.h"

#include "app/RowSpinEditor.h"

#include "controls/UiText.h"

#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cmath>

MfcPropertyGridActionButton::MfcPropertyGridActionButton(const wxString& name, const wxString& text, Action action)
    : wxLongStringProperty(name, name, text), action_(std::move(action))
{
    SetHelpString(Description);
    // The text is shown, not edited; the button stays live.
    SetFlag(wxPG_PROP_READONLY);
    // Without this flag the read-only one would disable the button too.
    SetFlag(wxPG_PROP_ACTIVE_BTN);
}

// Runs the action and takes its text as the new value. False when the text is unchanged, so the
// grid sees no edit.
bool MfcPropertyGridActionButton::OnClickButton(wxVariant& value)
{
    if (action_.empty())
        return false;
    const wxString text = action_();
    if (text == GetValueAsString())
        return false;
    value = text;
    return true;
}

bool MfcPropertyGridActionButton::DisplayEditorDialog(wxPropertyGrid*, wxVariant& value)
{
    return OnClickButton(value);
}

SpinNumberProperty::SpinNumberProperty(const wxString& label, long value, long spinMin, long spinMax)
    : wxIntProperty(label, label, value)
{
    SetAttribute(wxPG_ATTR_MIN, spinMin);
    SetAttribute(wxPG_ATTR_MAX, spinMax);
    SetEditor(RowSpinEditor::Get());
}

// Replaces the base class's check against the minimum and maximum set above: a number outside them
// isn't refused here.
bool SpinNumberProperty::ValidateValue(wxVariant&, wxPGValidationInfo&) const
{
    return true;
}

wxFont FontFromOption(const OptionFont& font)
{
    return wxFont(wxFontInfo(static_cast<float>(font.tenths) / 10.0f).FaceName(ToWxString(font.face)));
}

// Rounds to the nearest tenth, since a float size can lie just below it: 10.2 is held as about
// 10.1999998, which gives 102 here where truncation would give 101. FontFromOption turns 102 back
// into 10.2.
OptionFont OptionFromFont(const wxFont& font)
{
    OptionFont option;
    option.face = ToUtf8(font.GetFaceName());
    option.tenths = static_cast<int>(std::lround(static_cast<double>(font.GetFractionalPointSize()) * 10.0));
    return option;
}

wxArrayString FixedPitchFaces()
{
    wxArrayString faces = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, true);
    faces.Sort();
    wxArrayString unique;
    // Sorting has put equal names side by side, so comparing with the last one kept is enough: A,
    // A, B becomes A, B.
    for (const wxString& face : faces) {
        if (unique.empty() || unique.back() != face)
            unique.push_back(face);
    }
    return unique;
}

OptionsFontProperty::OptionsFontProperty(const wxString& label, const wxFont& font, bool fixedPitchOnly)
    : wxFontProperty(label, label, font), fixedPitchOnly_(fixedPitchOnly)
{
    if (!fixedPitchOnly_)
        return;
    // The face row offers the fixed-pitch faces only, and the stored face, which stays even
    // where the machine lacks it (the font system substitutes one when it draws).
    if (auto* faceRow = dynamic_cast<wxEnumProperty*>(GetPropertyByName("Face Name"))) {
        wxArrayString faces = FixedPitchFaces();
        if (font.IsOk() && !font.GetFaceName().empty() && faces.Index(font.GetFaceName()) == wxNOT_FOUND) {
            faces.Add(font.GetFaceName());
            faces.Sort();
        }
        wxPGChoices choices;
        for (const wxString& face : faces)
            choices.Add(face);
        faceRow->SetChoices(choices);
        // The face row's value refers to an entry of its choices, so it must be set again from the
        // font once the list is replaced.
        RefreshChildren();
    }
}

bool OptionsFontProperty::DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value)
{
    if (!fixedPitchOnly_)
        return wxFontProperty::DisplayEditorDialog(grid, value);
    wxFont font;
    font << value;
    DlgFixedFont dialog(grid, font);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Written only after OK; on Cancel the row keeps its font.
    value = WXVARIANT(dialog.GetChosenFont());
    return true;
}

DlgFixedFont::DlgFixedFont(wxWindow* parent, const wxFont& font)
    : wxDialog(parent, wxID_ANY, "Fixed Font"), initial_(font)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "&Font:"), wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    faces_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(260, 220), FixedPitchFaces(), wxLB_SINGLE);
    column->Add(faces_, wxSizerFlags(1).Expand().Border());
    column->Add(new wxStaticText(this, wxID_ANY, "&Size:"), wxSizerFlags().Border(wxLEFT | wxRIGHT));
    const double points = font.IsOk() ? static_cast<double>(font.GetFractionalPointSize()) : 10.0;
    size_ = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1.0,
                                 400.0, points, 0.5);
    // One decimal matches the tenths that OptionFromFont keeps.
    size_->SetDigits(1);
    column->Add(size_, wxSizerFlags().Border());
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border());
    SetSizerAndFit(column);

    // A face that isn't in the list leaves nothing selected, which GetChosenFont reads as no
    // change of face.
    const int at = font.IsOk() ? faces_->FindString(font.GetFaceName()) : wxNOT_FOUND;
    if (at != wxNOT_FOUND)
        faces_->SetSelection(at);
}

// Starts from the font the dialog was given, so weight and style carry over. With no face selected
// and the size set to 12, the result is the old face at 12 points.
wxFont DlgFixedFont::GetChosenFont() const
{
    wxFont font = initial_.IsOk() ? initial_ : wxFont(wxFontInfo(10.0f));
    const int at = faces_->GetSelection();
    if (at != wxNOT_FOUND)
        font.SetFaceName(faces_->GetString(static_cast<unsigned>(at)));
    font.SetFractionalPointSize(size_->GetValue());
    return font;
}
