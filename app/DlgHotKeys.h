#pragma once
// The Hot Keys dialog: the frame's keyboard shortcuts with the commands they raise, read only
// (the keys cannot be changed here).

#include <wx/accel.h>
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxListCtrl;
class wxMenuBar;

struct HotKeyRow {
    std::string command;
    std::string keys;
    std::string description;
};

// Names a command that has no menu entry; "" when it has no name either.
using CommandNamer = std::function<std::string(int command)>;

// One row per command, in the order of the accelerators, each command's keys joined by ", ";
// the command's text is its menu entry's (without access keys), else the namer's, else
// "Command" and its number.
std::vector<HotKeyRow> MakeHotKeyRows(const std::vector<wxAcceleratorEntry>& accelerators, wxMenuBar* menus,
                                      const CommandNamer& namer = {});

class DlgHotKeys : public wxDialog {
public:
    DlgHotKeys(wxWindow* parent, const std::vector<HotKeyRow>& rows);
    wxListCtrl* GetList() const { return list_; }

private:
    wxListCtrl* list_ = nullptr;
};
