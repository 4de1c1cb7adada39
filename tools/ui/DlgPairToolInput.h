#pragma once
// The input dialog of the two pair tools: a search column, two expressions with their
// histories and syntax-menu buttons, and a context column. DlgToolsProfiler and
// DlgUnmatchedPairs differ only in texts, defaults and settings sections.

#include <wx/dialog.h>

#include <string>

class CtrlBanner;
class LogSource;
class wxBitmapComboBox;
class wxButton;
class wxFocusEvent;

class DlgPairToolInput : public wxDialog {
public:
    enum {
        IDC_BANNER = 1080,
        IDC_SEARCH_COLUMN = 1082,
        IDC_FIRST = 1090,
        IDC_FIRST_MENU = 1018,
        IDC_SECOND = 1020,
        IDC_SECOND_MENU = 1019,
        IDC_CONTEXT = 1023,
        IDC_LINE = 1052,
    };

    struct Texts {
        const char* caption;
        const char* banner;
        const char* firstLabel;
        const char* secondLabel;
        const char* contextLabel;
        // Settings section; the histories are subsections of it.
        std::string section;
        std::string firstHistory;
        std::string secondHistory;
        const char* firstDefault;
        const char* secondDefault;
        int iconCommand;
    };

    DlgPairToolInput(wxWindow* parent, LogSource* source, Texts texts);
    ~DlgPairToolInput() override;
    void EndModal(int code) override;

    std::string GetFirstRegEx() const { return first_; }
    std::string GetSecondRegEx() const { return second_; }
    int GetSearchColumn() const { return searchColumn_; }
    // -1 for none.
    int GetContextColumn() const { return contextIndex_ - 1; }

    wxBitmapComboBox* GetFirstField() const { return firstField_; }
    wxBitmapComboBox* GetSecondField() const { return secondField_; }
    wxBitmapComboBox* GetSearchCombo() const { return searchCombo_; }
    wxBitmapComboBox* GetContextCombo() const { return contextCombo_; }

    // The check when the second field loses the focus: it examines the field that lost it, once
    // per change of its text; answers whether it compiled.
    bool CheckSecondField();

private:
    void OnOk(wxCommandEvent& event);
    void OnSecondKillFocus(wxFocusEvent& event);
    void OnSecondChanged(wxCommandEvent& event);
    bool OnCloseDialog();

    LogSource* source_;
    Texts texts_;
    CtrlBanner* banner_ = nullptr;
    wxBitmapComboBox* searchCombo_ = nullptr;
    wxBitmapComboBox* firstField_ = nullptr;
    wxBitmapComboBox* secondField_ = nullptr;
    wxBitmapComboBox* contextCombo_ = nullptr;
    wxButton* firstMenu_ = nullptr;
    wxButton* secondMenu_ = nullptr;
    std::string first_;
    std::string second_;
    int searchColumn_ = 0;
    int contextIndex_ = 0;
    // The second field's text last checked, so one change is checked once.
    std::string secondChecked_;
    bool placementSaved_ = false;
};

class DlgToolsProfiler : public DlgPairToolInput {
public:
    static constexpr const char* Section = "Tools Profiler Dialog";
    DlgToolsProfiler(wxWindow* parent, LogSource* source);
};

class DlgUnmatchedPairs : public DlgPairToolInput {
public:
    static constexpr const char* Section = "Unmatched Pairs Dialog";
    DlgUnmatchedPairs(wxWindow* parent, LogSource* source);
};
