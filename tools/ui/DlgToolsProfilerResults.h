#pragma once
// The profiler's result dialog: one row per identifier with its pair statistics; Copy puts the
// selected identifiers on the clipboard, Goto Longest and Goto Shortest choose the end entry of
// the record's longest or shortest pair.

#include "tools/ToolProfileStage.h"

#include <wx/dialog.h>

#include <vector>

class LogSource;
class ToolResultList;
class wxStaticText;

class DlgToolsProfilerResults : public wxDialog {
public:
    enum {
        IDC_LIST = 1084,
        IDC_EXPORT = 1013,
        IDC_STATUS = 1123,
        ID_COPY = 57634,
        ID_GOTO_LONGEST = 33154,
        ID_GOTO_SHORTEST = 33153,
    };
    static constexpr const char* Section = "Tools Profiler Results Dialog";

    DlgToolsProfilerResults(wxWindow* parent, LogSource* source);

    // Swapped in by the command before the modal run.
    ProfileTable& Table() { return table_; }
    int ShowModal() override;
    void EndModal(int code) override;
    // Set before ShowModal when the run was cancelled: the status line says how far it came.
    void SetInterrupted(std::uint64_t read, std::uint64_t total);

    const std::vector<unsigned>& GetChosenEntries() const { return chosen_; }
    ToolResultList* GetList() const { return list_; }
    wxString GetStatusText() const;

    void FillList();
    // The Identifier texts of the selected rows, joined by CR LF.
    std::string SelectedIdentifiers() const;
    void OnEditCopy(wxCommandEvent& event);
    void OnGoto(bool longest);
    bool ExportCsv(const char* path);

private:
    const ProfileRecord* RecordOfItem(long item) const;
    bool ShowContextMenu(const wxPoint& screenPoint);

    LogSource* source_;
    ProfileTable table_;
    ToolResultList* list_ = nullptr;
    wxStaticText* status_ = nullptr;
    std::vector<unsigned> chosen_;
    std::string interrupted_;
    bool saved_ = false;
};
