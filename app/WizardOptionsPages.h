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

class WizardOptions_PageGeneral : public OptionsPage {
public:
    struct OptionData {
        bool showSplashScreen = true;
        bool playSplashSound = true;
        bool confirmExit = true;
    };
    // The File Type Associations button: runs the associations and answers the row's new text.
    using Action = boost::function<wxString()>;

    explicit WizardOptions_PageGeneral(wxWindow* parent);
    void SetData(std::shared_ptr<OptionData> data) { data_ = std::move(data); }
    // Replaces the button's action (the default runs the program's File Associations command).
    void SetAssociationsAction(Action action) { action_ = std::move(action); }

protected:
    void AddRows() override;
    void OnOK() override;

private:
    std::shared_ptr<OptionData> data_;
    Action action_;
};

class WizardOptions_PageFile : public OptionsPage {
public:
    struct OptionData {
        std::string fileNameMask;
        bool confirmOpenNextFile = true;
    };
    explicit WizardOptions_PageFile(wxWindow* parent);
    void SetData(std::shared_ptr<OptionData> data) { data_ = std::move(data); }

protected:
    void AddRows() override;
    void OnOK() override;

private:
    std::shared_ptr<OptionData> data_;
};

class WizardOptions_PageEdit : public OptionsPage {
public:
    struct OptionData {
        bool wrapBookmarkSearch = true;
        bool selectFoundEntries = true;
    };
    explicit WizardOptions_PageEdit(wxWindow* parent);
    void SetData(std::shared_ptr<OptionData> data) { data_ = std::move(data); }

protected:
    void AddRows() override;
    void OnOK() override;

private:
    std::shared_ptr<OptionData> data_;
};

class WizardOptions_PageView : public OptionsPage {
public:
    struct OptionData {
        // 1 hours, 2 minutes, 3 seconds, 4 milliseconds.
        int timeColorUnit = 1;
        int alternatingRows = 2;
        bool showIndentation = true;
        OptionFont proportionalFont;
        OptionFont fixedFont;
        bool multiLineToolTips = true;
    };
    explicit WizardOptions_PageView(wxWindow* parent);
    void SetData(std::shared_ptr<OptionData> data) { data_ = std::move(data); }

protected:
    void AddRows() override;
    void OnOK() override;

private:
    std::shared_ptr<OptionData> data_;
};

class WizardOptions_PageFilter : public OptionsPage {
public:
    struct OptionData {
        bool includeBookmarks = true;
        bool showStats = false;
        // 1 first use, 2 always, 3 never.
        int promptForVariables = 1;
        bool autosaveFilters = false;
    };
    explicit WizardOptions_PageFilter(wxWindow* parent);
    void SetData(std::shared_ptr<OptionData> data) { data_ = std::move(data); }

protected:
    void AddRows() override;
    void OnOK() override;

private:
    std::shared_ptr<OptionData> data_;
};
