#pragma once
// The pages of the Options dialog. Every page is a caption band over one property grid whose
// rows are made the first time the page is shown; only a shown page moves its rows' values out
// at OK. The five "Settings" pages edit small value records that the Options command fills and
// reads back; they know nothing of where the values live.

#include <wx/panel.h>
#include <wx/string.h>

#include <boost/function.hpp>

#include <memory>
#include <string>

class wxPGProperty;
class wxPropertyGridManager;

// A font as the records keep it: a face and a size in tenths of a point, so a size comes back
// unchanged whatever the screen's resolution.
struct OptionFont {
    std::string face;
    int tenths = 100;
};

// The value of "Color Alternating Rows" as the record takes it.
int ClampAlternatingRows(long long typed);

// The record values of the drop-down rows, by the text the row shows; 0 for any other text.
int TimeUnitFromText(const wxString& text);
int PromptModeFromText(const wxString& text);

class OptionsPage : public wxPanel {
public:
    // The height of the caption band above the grid.
    static constexpr int HeaderHeight = 40;
    // The grid's control id.
    static constexpr int GridId = 503;
    // The lines of the description box of the pages that have one.
    static constexpr int DescriptionLines = 4;

    OptionsPage(wxWindow* parent, const wxString& caption, bool withDescription);

    const wxString& GetCaption() const { return caption_; }
    // Makes the grid and its rows the first time the page is shown.
    void Activate();
    bool WasShown() const { return grid_ != nullptr; }
    // Takes what an open in-place editor holds, then moves the rows' values out. A page that
    // was never shown does nothing.
    void Ok();

    wxPropertyGridManager* GetGrid() const { return grid_; }
    // The row with the label, or null.
    wxPGProperty* Row(const wxString& label) const;

protected:
    virtual void AddRows() = 0;
    virtual void OnOK() = 0;

    // Row helpers: each row is named by its label and carries its description.
    wxPGProperty* AddGroup(const wxString& label);
    wxPGProperty* AddRow(wxPGProperty* row, const wxString& description, wxPGProperty* group = nullptr);
    bool BoolOf(const wxString& label) const;
    wxString TextOf(const wxString& label) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString caption_;
    bool withDescription_;
    wxPropertyGridManager* grid_ = nullptr;
};

// The records of the five fixed pages.
struct GeneralOptionData {
    bool showSplashScreen = true;
    bool playSplashSound = true;
    bool confirmExit = true;
};

struct FileOptionData {
    std::string fileNameMask;
    bool confirmOpenNextFile = true;
};

struct EditOptionData {
    bool wrapBookmarkSearch = true;
    bool selectFoundEntries = true;
};

struct ViewOptionData {
    // 1 hours, 2 minutes, 3 seconds, 4 milliseconds.
    int timeColorUnit = 1;
    int alternatingRows = 2;
    bool showIndentation = true;
    OptionFont proportionalFont;
    OptionFont fixedFont;
    bool multiLineToolTips = true;
};

struct FilterOptionData {
    bool includeBookmarks = true;
    bool showStats = false;
    // 1 first use, 2 always, 3 never.
    int promptForVariables = 1;
    bool autosaveFilters = false;
};

// A fixed page: its record is shared with the caller, who sets it before the dialog runs.
template <class Data>
class OptionsRecordPage : public OptionsPage {
public:
    using OptionData = Data;
    void SetData(std::shared_ptr<Data> data) { data_ = std::move(data); }

protected:
    using OptionsPage::OptionsPage;
    // The values the rows start with (defaults while no record is set).
    Data Values() const { return data_ ? *data_ : Data{}; }

    std::shared_ptr<Data> data_;
};

class WizardOptions_PageGeneral : public OptionsRecordPage<GeneralOptionData> {
public:
    // The File Type Associations button: runs the associations and answers the row's new text.
    using Action = boost::function<wxString()>;

    explicit WizardOptions_PageGeneral(wxWindow* parent);
    // Replaces the button's action (the default runs the program's File Associations command).
    void SetAssociationsAction(Action action) { action_ = std::move(action); }

protected:
    void AddRows() override;
    void OnOK() override;

private:
    Action action_;
};

class WizardOptions_PageFile : public OptionsRecordPage<FileOptionData> {
public:
    explicit WizardOptions_PageFile(wxWindow* parent);

protected:
    void AddRows() override;
    void OnOK() override;
};

class WizardOptions_PageEdit : public OptionsRecordPage<EditOptionData> {
public:
    explicit WizardOptions_PageEdit(wxWindow* parent);

protected:
    void AddRows() override;
    void OnOK() override;
};

class WizardOptions_PageView : public OptionsRecordPage<ViewOptionData> {
public:
    explicit WizardOptions_PageView(wxWindow* parent);

protected:
    void AddRows() override;
    void OnOK() override;
};

class WizardOptions_PageFilter : public OptionsRecordPage<FilterOptionData> {
public:
    explicit WizardOptions_PageFilter(wxWindow* parent);

protected:
    void AddRows() override;
    void OnOK() override;
};
