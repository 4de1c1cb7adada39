#pragma once
// The input dialogs of Numeric Statistics and Column Subtotals: an expression whose one capture
// group is the sample or the value counted, the column it searches and, for the statistics, how
// the captured text converts to a number.

#include <wx/dialog.h>

#include <string>

class CtrlBanner;
class LogSource;
class wxBitmapComboBox;
class wxButton;
class wxFocusEvent;

class DlgCaptureToolInput : public wxDialog {
public:
    enum {
        IDC_BANNER = 1080,
        IDC_MENU = 1018,
        IDC_REGEX = 1019,
        IDC_COLUMN = 1022,
        IDC_TYPE = 1100,
    };

    struct Texts {
        const char* caption;
        const char* banner;
        const char* section;
        const char* defaultRegex;
        int iconCommand;
        bool withType;
        // The box of a bad expression at OK: with the error icon or without one.
        bool errorIconAtOk;
    };

    DlgCaptureToolInput(wxWindow* parent, LogSource* source, Texts texts);
    ~DlgCaptureToolInput() override;
    void EndModal(int code) override;

    std::string GetRegEx() const { return regex_; }
    int GetColumn() const { return column_; }
    // A NumberType value, or -1 when the type field has no selection (or there is none).
    int GetNumberType() const { return numberType_; }

    wxBitmapComboBox* GetRegexField() const { return regexField_; }
    wxBitmapComboBox* GetColumnCombo() const { return columnCombo_; }
    wxBitmapComboBox* GetTypeCombo() const { return typeCombo_; }

    // The check when the expression field loses the focus, once per change of its text; answers
    // whether it compiled.
    bool CheckRegexField();

private:
    void OnOk(wxCommandEvent& event);
    void OnRegExKillFocus(wxFocusEvent& event);

    LogSource* source_;
    Texts texts_;
    std::string historySection_;
    CtrlBanner* banner_ = nullptr;
    wxBitmapComboBox* regexField_ = nullptr;
    wxButton* menu_ = nullptr;
    wxBitmapComboBox* typeCombo_ = nullptr;
    wxBitmapComboBox* columnCombo_ = nullptr;
    std::string regex_;
    int column_ = 0;
    int numberType_ = 0;
    std::string regexChecked_;
    bool placementSaved_ = false;
};

class DlgToolsNumericStatistics : public DlgCaptureToolInput {
public:
    static constexpr const char* Section = "Numeric Statistics Dialog";
    DlgToolsNumericStatistics(wxWindow* parent, LogSource* source);
};

class DlgToolsColumnSubtotals : public DlgCaptureToolInput {
public:
    static constexpr const char* Section = "Column Subtotals Dialog";
    DlgToolsColumnSubtotals(wxWindow* parent, LogSource* source);
};
