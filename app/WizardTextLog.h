#pragma once
// The wizard "New Text Log Profile": builds a text-log profile from a sample file on four
// pages (Welcome, Options, Fields, Preview). Finish saves the profile, closes the frame's
// source and drops the plug-in registry so that the next use offers the new type.

#include "textlogs/TextLogProfile.h"

#include <wx/editlbox.h>
#include <wx/propgrid/manager.h>
#include <wx/wizard.h>

#include <functional>
#include <initializer_list>
#include <string>

class CListCtrlEx;
class CtrlTokenText;
class WizardTextLog;
class wxComboBox;
class wxFilePickerCtrl;
class wxStaticText;

// One page: the long header text on top, the sheet pointer, and the sample label (id 1028) on
// the pages that show the sample.
class WizardTextLogPage : public wxWizardPageSimple {
public:
    static constexpr int IDC_SAMPLE_LABEL = 1028;

    WizardTextLogPage(WizardTextLog* sheet, const char* header);
    // Runs when the page becomes the shown one.
    virtual void OnSetActive() {}
    // Next (or Finish) and Back; false keeps the page.
    virtual bool OnWizardNext() { return true; }
    virtual bool OnWizardBack() { return true; }

protected:
    wxStaticText* AddSampleLabel();
    wxBoxSizer* m_sizer;
    WizardTextLog* m_sheet;
};

class WizardTextLog_Welcome final : public WizardTextLogPage {
public:
    static constexpr int IDC_SAMPLE_FILE = 1028;
    static constexpr int IDC_PROFILE_NAME = 1029;

    explicit WizardTextLog_Welcome(WizardTextLog* sheet);
    void OnSetActive() override;
    bool OnWizardNext() override;

    wxFilePickerCtrl* SampleBox() const { return m_sample; }
    wxComboBox* NameBox() const { return m_name; }

private:
    wxFilePickerCtrl* m_sample;
    wxComboBox* m_name;
};

// The grid of the Options and Fields pages: description box, no toolbar, no header row.
class ProfileGrid : public wxPropertyGridManager {
public:
    ProfileGrid(wxWindow* parent, wxWindowID id, const wxSize& size);
    // Empties the grid.
    void Reset();
    wxString Text(const char* name) const;
    long Number(const char* name) const;
    bool Flag(const char* name) const;
    bool Has(const char* name) const;

    // Choice texts for a property, and a property given its description.
    static wxArrayString Choices(std::initializer_list<const char*> texts);
    static wxPGProperty* Described(wxPGProperty* property, const char* description);
};

class WizardTextLog_Options final : public WizardTextLogPage {
public:
    static constexpr int IDC_TOKEN_TEXT = 1104;
    static constexpr int IDC_GRID = 503;

    explicit WizardTextLog_Options(WizardTextLog* sheet);
    void OnSetActive() override;
    bool OnWizardNext() override;
    void FillGrid();

    ProfileGrid* Grid() const { return m_grid; }
    CtrlTokenText* Sample() const { return m_text; }

private:
    wxStaticText* m_label;
    CtrlTokenText* m_text;
    ProfileGrid* m_grid;
};

class WizardTextLog_Fields;

// The field grid: shows the parsing properties of the chosen method.
class FieldPropertyGridCtrl final : public ProfileGrid {
public:
    FieldPropertyGridCtrl(wxWindow* parent, wxWindowID id, const wxSize& size);
    void ShowPropertiesForMethod(const std::string& method);
};

// The field list: New, Delete, Up, Down and label edits change the list and the profile's
// fields together. With new items allowed the list keeps an empty last row, which is no field.
class FieldListBox final : public wxEditableListBox {
public:
    FieldListBox(WizardTextLog_Fields* page, wxWindow* parent, wxWindowID id, const wxSize& size);
    // The list rows that stand for fields.
    long FieldRows() const;
    long Selected() const;
    void Select(long row);
    // Move Up (-1) or Move Down (+1) of the selected field.
    void MoveSelected(int step);
    // Delete of the selected field.
    void DeleteSelected();
    // A finished label edit of a row (a new row past the fields adds one).
    void LabelEdited(long row, const wxString& text);

private:
    WizardTextLog_Fields* m_page;
};

class WizardTextLog_Fields final : public WizardTextLogPage {
public:
    static constexpr int IDC_TOKEN_TEXT = 1104;
    static constexpr int IDC_FIELD_LIST = 1105;
    static constexpr int IDC_GRID = 503;

    explicit WizardTextLog_Fields(WizardTextLog* sheet);
    void OnSetActive() override;
    bool OnWizardNext() override { return Leave(); }
    bool OnWizardBack() override { return Leave(); }

    void FillFieldList();
    void ShowField(int index);
    void StoreField(int index);
    int ShownField() const { return m_shownField; }

    FieldListBox* List() const { return m_list; }
    FieldPropertyGridCtrl* Grid() const { return m_grid; }
    CtrlTokenText* Sample() const { return m_text; }
    TextLogProfile& Profile() const;

private:
    bool Leave();

    wxStaticText* m_label;
    CtrlTokenText* m_text;
    FieldListBox* m_list;
    FieldPropertyGridCtrl* m_grid;
    int m_shownField = -1;
};

class WizardTextLog_Preview final : public WizardTextLogPage {
public:
    static constexpr int IDC_LIST = 1105;

    explicit WizardTextLog_Preview(WizardTextLog* sheet);
    void OnSetActive() override;
    bool OnWizardNext() override; // Finish
    static int SampleProgress(int percent, unsigned entryCount, void* page);

    CListCtrlEx* List() const { return m_list; }

private:
    wxStaticText* m_label;
    CListCtrlEx* m_list;
};

class WizardTextLog final : public wxWizard {
public:
    // closeSource: the frame's CloseSource, run by Finish after the profile was saved.
    WizardTextLog(wxWindow* parent, std::function<void()> closeSource);
    // True when the wizard ended with Finish.
    bool Run();
    // Shows centred over the main window, as the program's other dialogs do.
    int ShowModal() override;

    TextLogProfile profile;
    WizardTextLog_Welcome* welcome;
    WizardTextLog_Options* options;
    WizardTextLog_Fields* fields;
    WizardTextLog_Preview* preview;

    // Runs Finish's steps after the save.
    void Finished();

private:
    void OnChanging(wxWizardEvent& event);
    void OnChanged(wxWizardEvent& event);
    void OnCharHook(wxKeyEvent& event);

    std::function<void()> m_closeSource;
};
