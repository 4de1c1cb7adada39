#pragma once
// The property grid rows of the Options dialog that the grid does not have as they are: the
// read-only text with an action button, the number with a spin that lets a typed value through,
// and the font rows (the fixed one offering only fixed-pitch faces).

#include "app/WizardOptionsPages.h"

#include <wx/dialog.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include <boost/function.hpp>

class wxListBox;
class wxSpinCtrlDouble;

// A read-only text row with a button; a click runs the action and the row takes the text the
// action answers when it differs.
class MfcPropertyGridActionButton : public wxLongStringProperty {
public:
    using Action = boost::function<wxString()>;
    static constexpr const char* Description = "File extensions that are associated with Varnex in the Windows shell.";

    MfcPropertyGridActionButton(const wxString& name, const wxString& text, Action action);

    // What a click on the button does; true when the text changed.
    bool OnClickButton(wxVariant& value);

protected:
    bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

private:
    Action action_;
};

// An integer with a spin control over a small range. A typed value is not refused here: the
// reader of the row decides what to make of it.
class SpinNumberProperty : public wxIntProperty {
public:
    SpinNumberProperty(const wxString& label, long value, long spinMin, long spinMax);
    bool ValidateValue(wxVariant& value, wxPGValidationInfo& info) const override;
};

// The font a record describes, and back.
wxFont FontFromOption(const OptionFont& font);
OptionFont OptionFromFont(const wxFont& font);

// The faces the font system lists as fixed-width, sorted, each once.
wxArrayString FixedPitchFaces();

// A font row; the fixed one lists only fixed-pitch faces, in its face row and its dialog.
class OptionsFontProperty : public wxFontProperty {
public:
    OptionsFontProperty(const wxString& label, const wxFont& font, bool fixedPitchOnly);

protected:
    bool DisplayEditorDialog(wxPropertyGrid* grid, wxVariant& value) override;

private:
    bool fixedPitchOnly_;
};

// The font dialog of the fixed font: a list of fixed-pitch faces and a size in points.
class DlgFixedFont : public wxDialog {
public:
    DlgFixedFont(wxWindow* parent, const wxFont& font);
    wxFont GetChosenFont() const;

    wxListBox* GetFaces() const { return faces_; }
    wxSpinCtrlDouble* GetSize() const { return size_; }

private:
    wxFont initial_;
    wxListBox* faces_ = nullptr;
    wxSpinCtrlDouble* size_ = nullptr;
};
