#pragma once
// DlgColumnPicker: the modal dialog "Modify Columns" in which the user shows, hides, reorders
// and sizes the columns of a CListCtrlEx. The list fills names and widths from its
// column-order text and applies FormatColumnWidths after OK; the dialog never touches the list.

#include <wx/dialog.h>

#include <string>
#include <vector>

class CListCtrlEx;
class CtrlBanner;
class wxButton;
class wxCheckListBox;
class wxTextCtrl;

class DlgColumnPicker : public wxDialog {
public:
    enum {
        IDD = 262,
        IDC_BANNER = 1080,
        IDC_COLUMN_LIST = 1107,
        IDC_MOVE_UP = 1108,
        IDC_MOVE_DOWN = 1004,
        IDC_SHOW = 1006,
        IDC_HIDE = 1007,
        IDC_SHOW_ALL = 1092,
        IDC_HIDE_ALL = 1093,
        IDC_WIDTH = 1005,
    };

    // The list is the dialog's parent.
    explicit DlgColumnPicker(CListCtrlEx* list);

    // Filled by the caller before ShowModal: UTF-8 names, and widths that are positive for
    // visible columns and negative (minus the width on showing) for hidden ones.
    std::vector<std::string> names;
    std::vector<int> widths;

    // The entries in list order as the column-order text; empty without entries.
    std::string FormatColumnWidths() const;

    // Fills the list from names and widths (runs when the dialog is shown).
    bool TransferDataToWindow() override;

    wxCheckListBox* GetColumnList() const { return m_list; }
    wxTextCtrl* GetWidthBox() const { return m_width; }

private:
    void UpdateControls(int index);
    void SwapEntries(int a, int b);
    void ReplaceEntry(int index, const wxString& text, bool checked, void* data);
    void OnSelectionChanged(wxCommandEvent& event);
    void OnShowHide(wxCommandEvent& event);
    void OnShowHideAll(wxCommandEvent& event);
    void OnMove(wxCommandEvent& event);
    void OnWidthKillFocus(wxFocusEvent& event);
    void OnOk(wxCommandEvent& event);

    CtrlBanner* m_banner = nullptr;
    wxCheckListBox* m_list = nullptr;
    wxTextCtrl* m_width = nullptr;
};
