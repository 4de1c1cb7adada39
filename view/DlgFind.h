#pragma once
// The Find dialog and the progress window of a search.

#include "controls/ProgressPump.h"
#include "core/LogSource.h"
#include "view/data/FindRun.h"

#include <wx/dialog.h>

#include <string>

class wxBitmapComboBox;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxGauge;
class wxStaticText;

class DlgFind : public wxDialog {
public:
    enum {
        IDD = 137,
        IDC_SEARCH_UP = 1001,
        IDC_REGEX = 1003,
        IDC_BOOLEAN = 1004,
        IDC_PATTERN = 1018,
        IDC_TEXT = 1019,
        IDC_COLUMN = 1022,
        IDC_MATCH_CASE = 1023,
        IDC_WRAP = 1024,
        IDC_WHOLE_WORD = 1056,
    };

    DlgFind(wxWindow* parent, LogSource* source);

    // Exchanged with the controls: set before ShowModal, read after OK.
    std::string text;
    int column = -1;
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
    bool booleanExpression = false;
    bool searchUp = false;
    bool wrapSearch = false;

    int ShowModal() override;
    // The pattern each item of the regular-expression menu inserts, by item number from 0.
    static const char* PatternOf(int item);

private:
    void FillControls();
    void OnRegex(wxCommandEvent& event);
    void OnBoolean(wxCommandEvent& event);
    void OnPatternMenu(wxCommandEvent& event);
    void OnPatternItem(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void ApplyRegexState(bool on);
    void ApplyBooleanState(bool on);

    LogSource* m_source;
    wxComboBox* m_text = nullptr;
    wxBitmapComboBox* m_columns = nullptr;
    wxButton* m_pattern = nullptr;
    wxCheckBox* m_matchCase = nullptr;
    wxCheckBox* m_wholeWord = nullptr;
    wxCheckBox* m_up = nullptr;
    wxCheckBox* m_wrap = nullptr;
    wxCheckBox* m_regex = nullptr;
    wxCheckBox* m_boolean = nullptr;
};

// The modeless progress window of a search that takes longer than two seconds; its owner is
// disabled while it is shown.
class DlgFindProgress : public FindProgress {
public:
    explicit DlgFindProgress(wxWindow* owner) : m_ownerHint(owner) {}
    ~DlgFindProgress() override;

    bool Create(const std::string& title, const std::string& column, const std::string& options) override;
    bool HasWindow() const override { return m_dialog != nullptr; }
    void SetRange(int maximum) override;
    void SetProgress(int position) override;
    void UpdateText(int position) override;
    void SetSpeedText(const std::string& text) override;
    void PumpMessages() override;
    bool IsCancelled() const override { return m_cancelled; }
    void ShowNotFoundAndWait() override;

    wxDialog* GetWindow() const { return m_dialog; }
    // "P% of N entries searched."
    static std::string FormatText(int position, int maximum);

private:
    wxWindow* m_ownerHint;
    OwnerDisabler m_owner;
    wxDialog* m_dialog = nullptr;
    wxGauge* m_bar = nullptr;
    wxStaticText* m_text = nullptr;
    wxStaticText* m_speed = nullptr;
    wxStaticText* m_notFound = nullptr;
    wxButton* m_cancel = nullptr;
    bool m_cancelled = false;
    int m_position = 0;
};
