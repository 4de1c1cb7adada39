#pragma once
// The "Entry Details" dialog: every column of one entry in a list on the left ("Name:  value")
// and, on the right, the HTML of the column chosen there. Modeless; several may be open. The
// dialog owns its entry and gives it back to the source at once when it closes; the view keeps
// the open dialogs and closes them before the source goes.

#include "core/LogEntryPtr.h"
#include "view/html/MsgHtmlFormatter.h"

#include <wx/dialog.h>
#include <wx/imaglist.h>

#include <memory>
#include <string>

class CListCtrlEx;
class CtrlHtml;
class CtrlXSplitter;
class ViewLogFile;

constexpr int ID_DETAILS_LIST = 1059;

class DlgMsgProperties : public wxDialog {
public:
    // Takes the entry. The window is made with Create and shown by the caller.
    DlgMsgProperties(ViewLogFile* view, LogSource* source, LogEntryPtr entry);
    ~DlgMsgProperties() override;
    bool Create(wxWindow* parent);

    // Closes the window and gives the entry back at once (the object goes at idle time).
    void CloseNow();
    int GetCurrentColumn() const { return currentColumn_; }
    void SelectColumn(int column);
    bool HasEntry() const { return static_cast<bool>(entry_); }
    CListCtrlEx* GetList() const { return list_; }
    CtrlHtml* GetHtmlView() const { return html_; }
    CtrlXSplitter* GetSplitter() const { return splitter_; }

private:
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void LayoutChildren();
    void SaveState();

    ViewLogFile* view_;
    LogSource* source_;
    LogEntryPtr entry_;
    CListCtrlEx* list_ = nullptr;
    CtrlXSplitter* splitter_ = nullptr;
    CtrlHtml* html_ = nullptr;
    // The least size the toolkit lays the page out at.
    wxSize htmlLeast_;
    std::unique_ptr<wxImageList> images_;
    int currentColumn_ = -1;
    bool closed_ = false;
    MsgHtmlFormatter formatter_;
};
