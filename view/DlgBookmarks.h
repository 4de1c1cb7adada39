#pragma once
// "Bookmark Settings": the bookmarks of the open source in a list (annotation, message, entry
// number, time), where the user annotates, deletes, imports and exports them and goes to them.
// The dialog edits a copy; the caller takes it back after OK.

#include "view/data/Bookmark.h"

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class CListCtrlEx;
class LogSource;
class wxTextCtrl;

class DlgBookmarks : public wxDialog {
public:
    DlgBookmarks(wxWindow* parent, LogSource* source);
    ~DlgBookmarks() override;

    // In: entries whose rows start selected. Out after Go To: the entries of the rows
    // selected then, in list order; empty after OK.
    std::vector<unsigned>& GetEntries() { return entries_; }
    void SetBookmarks(const BookmarkSet& bookmarks) { bookmarks_ = bookmarks; }
    const BookmarkSet& GetBookmarks() const { return bookmarks_; }

    int ShowModal() override;
    CListCtrlEx* GetList() const;
    wxTextCtrl* GetLabelEditor() const { return editor_; }
    void FillList();

    // The commands behind the buttons (the file ones without their file dialogs).
    void StartLabelEdit(long row);
    void EndLabelEdit(bool cancelled);
    void Annotate();
    void DeleteSelected();
    void GoTo();
    bool ImportFrom(const std::string& path);
    bool ExportTo(const std::string& path);

private:
    class List;

    void Start();
    void OnImport();
    void OnExport();
    void EnableRowButtons(bool on);
    bool HasSelection() const;
    void SaveLayout();

    LogSource* source_;
    std::vector<unsigned> entries_;
    BookmarkSet bookmarks_;
    List* list_ = nullptr;
    wxTextCtrl* editor_ = nullptr;
    long editedRow_ = -1;
    bool hasTime_ = false;
};
