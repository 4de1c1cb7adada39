#pragma once
// The Hot Keys dialog: the frame's keyboard shortcuts with the commands they raise, read only
// (the keys cannot be changed here).

#include <wx/accel.h>
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxListCtrl;

struct HotKeyRow {
    std::string command;
    std::string keys;
    std::string description;
};

// A command's name and its prompt (may be empty); a command without a name has none.
struct CommandText {
    std::string name;
    std::string prompt;
};
using CommandNamer = std::function<CommandText(int command)>;

// One row per named command, in the order of the accelerators, each command's keys joined by
// ", ", with the command's name and prompt; a command without a name is left out.
std::vector<HotKeyRow> MakeHotKeyRows(const std::vector<wxAcceleratorEntry>& accelerators,
                                      const CommandNamer& namer);

class DlgHotKeys : public wxDialog {
public:
    DlgHotKeys(wxWindow* parent, const std::vector<HotKeyRow>& rows);
    wxListCtrl* GetList() const { return list_; }

private:
    wxListCtrl* list_ = nullptr;
};
