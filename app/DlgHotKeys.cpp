#include "app/DlgHotKeys.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <map>

std::vector<HotKeyRow> MakeHotKeyRows(const std::vector<wxAcceleratorEntry>& accelerators,
                                      const CommandNamer& namer)
{
    std::vector<HotKeyRow> rows;
    std::map<int, std::size_t> rowOfCommand;
    for (const wxAcceleratorEntry& entry : accelerators) {
        const int id = entry.GetCommand();
        const std::string keys = entry.ToString().utf8_string();
        const auto found = rowOfCommand.find(id);
        if (found != rowOfCommand.end()) {
            rows[found->second].keys += ", " + keys;
            continue;
        }
        CommandText text = namer ? namer(id) : CommandText{};
        if (text.name.empty())
            continue;
        rowOfCommand[id] = rows.size();
        rows.push_back({std::move(text.name), keys, std::move(text.prompt)});
    }
    return rows;
}

DlgHotKeys::DlgHotKeys(wxWindow* parent, const std::vector<HotKeyRow>& rows)
    : wxDialog(parent, wxID_ANY, "Keyboard Map", wxDefaultPosition, wxSize(640, 480),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AppendColumn("Command", wxLIST_FORMAT_LEFT, 200);
    list_->AppendColumn("Keys", wxLIST_FORMAT_LEFT, 160);
    list_->AppendColumn("Description", wxLIST_FORMAT_LEFT, 240);
    long index = 0;
    for (const HotKeyRow& row : rows) {
        list_->InsertItem(index, wxString::FromUTF8(row.command));
        list_->SetItem(index, 1, wxString::FromUTF8(row.keys));
        list_->SetItem(index, 2, wxString::FromUTF8(row.description));
        ++index;
    }
    // The command names and keys are read whole at this desktop's font: their columns fit
    // their texts, never narrower than the widths above.
    int columns = 0;
    for (int column = 0; column < list_->GetColumnCount(); ++column) {
        int width = list_->GetColumnWidth(column);
        if (column < 2) {
            for (const int fit : {wxLIST_AUTOSIZE, wxLIST_AUTOSIZE_USEHEADER}) {
                list_->SetColumnWidth(column, fit);
                width = std::max(width, list_->GetColumnWidth(column));
            }
            list_->SetColumnWidth(column, width);
        }
        columns += width;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    SetEscapeId(wxID_CANCEL);
    // Wide enough for every column beside the scroll bar, within the screen.
    const int room = columns + 2 * 8 + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 8;
    const int screen = wxDisplay(this).GetClientArea().width;
    SetClientSize(std::min(std::max(GetClientSize().x, room), screen), GetClientSize().y);
}
