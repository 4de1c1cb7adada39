#include "app/AppCommands.h"

#include "app/CommandNames.h"
#include "app/DialogFilters.h"
#include "app/DlgHotKeys.h"
#include "app/FrameIds.h"
#include "app/FrameMain.h"
#include "app/RecentFileList.h"
#include "app/RecentFolders.h"
#include "app/SaveTypeFollower.h"
#include "app/SmallDialogs.h"
#include "app/StartupRules.h"
#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/utils.h>

std::vector<int> SelectionFormatsWithWriters()
{
    // CSV, XML, HTML, RTF and plain text.
    return {1, 2, 3, 4, 5};
}

bool AppCommands::HandleCommand(int id)
{
    switch (id) {
    case ID_FILE_OPEN:
    case ID_FILE_OPEN_SOURCE:
        OnFileOpen();
        return true;
    case ID_FILE_SAVE_SELECTION_AS:
        OnSaveSelectionAs();
        return true;
    case ID_APP_ABOUT:
        OnAbout();
        return true;
    case ID_CHANGE_LOG:
        OnChangeLog();
        return true;
    case ID_HOT_KEYS:
        OnHotKeys();
        return true;
    case ID_FILE_ASSOCIATIONS:
        OnFileAssociations();
        return true;
    case ID_PRODUCT_PAGE:
        OnVisitWebSite();
        return true;
    default:
        if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
            OnOpenRecentFile(id);
            return true;
        }
        return false;
    }
}

bool AppCommands::HandleUpdate(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (id < ID_FILE_MRU_FIRST || id > ID_FILE_MRU_LAST)
        return false;
    // Known from the menu's last existence test; the update never tests the file itself, so a
    // mount that does not answer cannot block the window.
    const std::string path = RecentFileList::Instance().Get(id - ID_FILE_MRU_FIRST);
    event.Enable(!path.empty() && !RecentFileList::Instance().IsKnownMissing(path));
    return true;
}

void AppCommands::OnFileOpen()
{
    const std::string folder = GetRecentDirectory();
    const std::string wildcard = DialogWildcard(PluginMgr::Instance().GetOpenFilter(), true);
    wxFileDialog dialog(frame_, "Open", ToWxString(folder), wxEmptyString, ToWxString(wildcard), wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    OpenChosenFile(ToUtf8(dialog.GetPath()), dialog.GetFilterIndex() + 1);
}

void AppCommands::OpenChosenFile(const std::string& path, int filterEntry)
{
    // The folder is stored by the open itself.
    frame_->OpenFile(path, filterEntry, {});
}

std::string AppCommands::DefaultSaveName() const
{
    const char* path = PluginMgr::Instance().GetCurrentSource()->GetPath();
    return StripFileExtension(path ? path : "");
}

void AppCommands::OnSaveSelectionAs()
{
    std::vector<int> formats;
    const std::string wildcard = SaveSelectionWildcard(SelectionFormatsWithWriters(), formats);
    if (formats.empty()) {
        ShowMessageBox("File type not supported", MB_OK | MB_ICONERROR);
        return;
    }
    const std::string name = DefaultSaveName();
    const std::size_t slash = name.find_last_of('/');
    std::string folder = GetRecentDirectory();
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    int entry = 0;
    const auto formatOf = [&formats](int index) {
        return index >= 0 && index < static_cast<int>(formats.size()) ? formats[static_cast<std::size_t>(index)] : 0;
    };
    while (true) {
        // The chooser's own overwrite question would be about the name as typed, which the type
        // picked may still change: the question is asked below, once, about the file written.
        wxFileDialog dialog(frame_, "Save As", ToWxString(folder), ToWxString(file), ToWxString(wildcard), wxFD_SAVE);
        dialog.SetFilterIndex(entry);
        // Picking a type gives the name that type's extension at once.
        SaveTypeFollower follower(dialog, [&formatOf](const std::string& shown, int index) {
            return NameForSaveFormat(shown, formatOf(index));
        });
        if (dialog.ShowModal() != wxID_OK)
            return;
        entry = dialog.GetFilterIndex();
        const int format = formatOf(entry);
        if (format == 0)
            return;
        // The type picked decides the format and so the extension, whatever was typed.
        const std::string chosen = ToUtf8(dialog.GetPath());
        const std::string path = NameForSaveFormat(chosen, format);
        // An existing file is replaced only when the user says so, else the dialog comes back
        // with its name.
        if (!wxFileExists(ToWxString(path)) ||
            ShowMessageBox(path + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) == IDYES) {
            frame_->SaveSelectionAs(path, format);
            return;
        }
        const std::size_t cut = path.find_last_of('/');
        folder = cut == std::string::npos ? folder : path.substr(0, cut);
        file = cut == std::string::npos ? path : path.substr(cut + 1);
    }
}

void AppCommands::OnOpenRecentFile(int id)
{
    const int index = id - ID_FILE_MRU_FIRST;
    RecentFileList& list = RecentFileList::Instance();
    if (index < 0 || index >= list.Size())
        return;
    frame_->OpenFile(list.Get(index), -2, {});
}

void AppCommands::OnAbout()
{
    DlgAbout dialog(frame_);
    dialog.ShowModal();
}

void AppCommands::OnChangeLog()
{
    DlgChangeLog dialog(frame_);
    dialog.ShowModal();
}

void AppCommands::OnHotKeys()
{
    DlgHotKeys dialog(frame_, MakeHotKeyRows(frame_->GetAccelerators(), FrameCommandText));
    dialog.ShowModal();
}

void AppCommands::OnFileAssociations()
{
    PluginMgr& registry = PluginMgr::Instance();
    FileAssociationMap associations;
    registry.GetFileAssociations(associations);
    DlgFileExtAssoc dialog(frame_, associations);
    if (dialog.ShowModal() == wxID_OK)
        registry.AssociateFileTypes(dialog.chosen);
}

void AppCommands::OnVisitWebSite()
{
    wxLaunchDefaultBrowser(kProductWebAddress);
}
