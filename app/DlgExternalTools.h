#pragma once
// The editor of the external tools of the Tools menu: up to twelve tools, each with a label, a
// command, an argument template (macros inserted from the argument menu) and an initial folder.

#include "app/ExternalTool.h"

#include <wx/dialog.h>

#include <vector>

class wxListBox;
class wxTextCtrl;

class DlgExternalTools : public wxDialog {
public:
    enum {
        IDC_TOOLS = 1200,
        IDC_NEW = 1201,
        IDC_DELETE = 1202,
        IDC_MOVE_UP = 1203,
        IDC_MOVE_DOWN = 1204,
        IDC_LABEL = 1205,
        IDC_COMMAND = 1206,
        IDC_ARGUMENTS = 1207,
        IDC_ARGUMENT_MENU = 1208,
        IDC_DIRECTORY = 1209,
    };

    DlgExternalTools(wxWindow* parent, std::vector<ExternalTool> tools);

    // The tools as edited (read after OK).
    const std::vector<ExternalTool>& GetTools() const { return m_tools; }
    // The macro an item of the argument menu inserts; "" for another id.
    static const char* MacroOfCommand(int command);
    // Inserts an argument-menu item's macro at the caret of the arguments box.
    void InsertMacro(int command);
    void SelectTool(int index);
    wxListBox* GetToolList() const { return m_list; }

private:
    void StoreFields();
    void ShowFields();
    void OnSelect(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnMove(wxCommandEvent& event);
    void OnArgumentMenu(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    std::vector<ExternalTool> m_tools;
    int m_current = -1;
    wxListBox* m_list = nullptr;
    wxTextCtrl* m_label = nullptr;
    wxTextCtrl* m_command = nullptr;
    wxTextCtrl* m_arguments = nullptr;
    wxTextCtrl* m_directory = nullptr;
};
