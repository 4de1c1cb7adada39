#pragma once
// The entry result dialogs: DlgResultsUnmatchedPairs lists the first matches left open,
// DlgDisplayEntries the last entries of the open scopes. Both show context, indent, message,
// entry number and time, and hand back the chosen entries (Goto) or all of them with the
// bookmark-all flag.

#include "tools/OpenScopes.h"

#include <wx/dialog.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LogSource;
class ToolResultList;
class wxButton;
class wxImageList;

class DlgEntryResults : public wxDialog {
public:
    enum {
        IDC_LIST = 1084,
        IDC_GOTO = 1035,
        IDC_BOOKMARK_ALL = 1036,
        IDC_EXPORT = 1013,
    };
    static constexpr const char* Section = "Display Entries Dialog";

    ~DlgEntryResults() override;

    int ShowModal() override;
    void EndModal(int code) override;
    bool GetBookmarkAll() const { return bookmarkAll_; }
    const std::vector<unsigned>& GetChosenEntries() const { return chosen_; }
    ToolResultList* GetList() const { return list_; }
    // Writes the list as CSV.
    bool ExportCsv(const char* path);

    void OnGoto(wxCommandEvent& event);
    void OnBookmarkAll(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);

protected:
    struct Row {
        std::uint32_t entry = 0;
        // The indent to show; a negative value: the re-read entry's own.
        int indent = -1;
    };

    DlgEntryResults(wxWindow* parent, LogSource* source, const wxString& caption, int iconCommand,
                    std::string exportName);
    // Fills the list from the rows: each entry read again from the source.
    void FillRows(const std::vector<Row>& rows);
    virtual void FillList() = 0;
    virtual bool HasRows() const = 0;
    virtual void RestorePlacement() = 0;
    virtual void SavePlacement() = 0;

    LogSource* source_;

private:
    void Build(const wxString& caption, int iconCommand);
    void SaveSettings();

    ToolResultList* list_ = nullptr;
    wxButton* goto_ = nullptr;
    wxButton* bookmarkAll_Button_ = nullptr;
    std::unique_ptr<wxImageList> typeImages_;
    std::string exportName_;
    bool bookmarkAll_ = false;
    std::vector<unsigned> chosen_;
    bool saved_ = false;
};

class DlgResultsUnmatchedPairs : public DlgEntryResults {
public:
    DlgResultsUnmatchedPairs(wxWindow* parent, LogSource* source);
    // The open first matches, ascending; moved in before the modal run.
    std::vector<std::uint32_t>& Entries() { return entries_; }
    void FillList() override;

protected:
    bool HasRows() const override { return !entries_.empty(); }
    void RestorePlacement() override;
    void SavePlacement() override;

private:
    std::vector<std::uint32_t> entries_;
};

class DlgDisplayEntries : public DlgEntryResults {
public:
    DlgDisplayEntries(wxWindow* parent, LogSource* source);
    // Lent by the command for the modal run (swapped in and out).
    OpenScopeTable& Table() { return table_; }
    void FillList() override;

protected:
    bool HasRows() const override { return !table_.empty(); }
    void RestorePlacement() override;
    void SavePlacement() override;

private:
    OpenScopeTable table_;
};
