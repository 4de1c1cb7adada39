#include "view/ViewLogFile.h"

#include "view/DlgMsgProperties.h"
#include "view/ViewHost.h"
#include "view/html/MsgHtmlFormatter.h"

#include "formats/HtmlPage.h"

namespace {

void FormatMessagePage(const std::string& text, std::ostream& out)
{
    MsgHtmlFormatter::Instance().Format(text, out);
}

} // namespace

void InstallMsgHtmlFormatter()
{
    (void)MsgHtmlFormatter::Instance();
    SetHtmlPageFormatter(&FormatMessagePage);
}

ViewLogFile::ViewLogFile() = default;

ViewLogFile::~ViewLogFile() = default;

bool ViewLogFile::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return CListCtrlEx::Create(parent, id, pos, size, style | wxLC_VIRTUAL);
}

void ViewLogFile::SetSource(LogSource* source)
{
    source_ = source;
    entryCache_.SetSource(source);
}

void ViewLogFile::StopIndexThread()
{
}
bool ViewLogFile::InitForSource()
{
    return true;
}
unsigned ViewLogFile::ItemToEntry(int item) const
{
    return static_cast<unsigned>(item) + rangeBegin_;
}
int ViewLogFile::EntryToItem(unsigned entry, bool) const
{
    return static_cast<int>(entry - rangeBegin_);
}
unsigned ViewLogFile::GetItemEntry(int item, LogEntry**)
{
    return ItemToEntry(item);
}
unsigned ViewLogFile::GetRangeLast() const
{
    return NoEntry;
}
int ViewLogFile::GetRangeCount() const
{
    return 0;
}
unsigned ViewLogFile::GetFilterResultCount()
{
    return 0;
}
void ViewLogFile::OnIndexProgress(unsigned)
{
}
void ViewLogFile::RestorePendingSelection()
{
}
void ViewLogFile::OnIndexFinished()
{
}
void ViewLogFile::OnFilterFinished()
{
}
void ViewLogFile::RememberSelection()
{
}
void ViewLogFile::ShowIndexStatus()
{
}
void ViewLogFile::ShowFilterStatus()
{
}
void ViewLogFile::RefreshIndex(bool)
{
}
void ViewLogFile::Reset()
{
}
void ViewLogFile::ResetFilterState()
{
}
void ViewLogFile::PostItemCount(unsigned, unsigned)
{
}
int ViewLogFile::GoToEntry(unsigned, bool)
{
    return -1;
}
void ViewLogFile::GoToTime(EntryTime)
{
}
void ViewLogFile::ShowFoundEntry(unsigned, const std::wstring&, bool, bool)
{
}
void ViewLogFile::SyncToTime(EntryTime)
{
}
void ViewLogFile::SetSynchronize(bool on)
{
    synchronize_ = on;
}
void ViewLogFile::SetRange(unsigned, unsigned)
{
}
void ViewLogFile::ShowRangeDialog()
{
}
void ViewLogFile::OnUpdateRangeSettings(wxUpdateUIEvent&)
{
}
void ViewLogFile::FormatEntryLabel(std::string&, unsigned, int&)
{
}
std::string ViewLogFile::GetFirstSelectedTime()
{
    return {};
}
std::string ViewLogFile::GetLastSelectedTime()
{
    return {};
}
void ViewLogFile::GetBackHistory(std::vector<unsigned>& out) const
{
    out = history_.GetBackEntries();
}
void ViewLogFile::GetForwardHistory(std::vector<unsigned>& out) const
{
    out = history_.GetForwardEntries();
}
void ViewLogFile::SaveSettings()
{
}
void ViewLogFile::SetFonts(const std::string&, int, const std::string&, int)
{
}
void ViewLogFile::CreateBookmarkFont()
{
}
void ViewLogFile::SetIndenting(bool on)
{
    indent_ = on;
}
void ViewLogFile::SetOutline(bool on)
{
    outline_ = on;
}
void ViewLogFile::SetIncludeBookmarks(bool on)
{
    includeBookmarks_ = on;
}
void ViewLogFile::SetColorMode(int mode)
{
    colorMode_ = mode;
}
void ViewLogFile::GetColumnMenuLabels(std::vector<std::string>& labels)
{
    labels.clear();
}
void ViewLogFile::FillCopyColumnMenu(wxMenu*)
{
}
void ViewLogFile::LoadBookmarks()
{
}
void ViewLogFile::SaveBookmarks()
{
}
void ViewLogFile::MergeBookmarksIntoResult()
{
}
void ViewLogFile::WriteSelectionCsv(std::ostream&, char, int, const char*)
{
}
void ViewLogFile::WriteSelectionXml(std::ostream&, int, const char*)
{
}
void ViewLogFile::WriteSelectionHtml(std::ostream&, int, const char*)
{
}
void ViewLogFile::WriteSelectionRtf(std::ostream&, int, const char*)
{
}
void ViewLogFile::WriteSelectionText(std::ostream&, int, const char*)
{
}
void ViewLogFile::ShowFindDialog(bool)
{
}
void ViewLogFile::ShowEntryDetails()
{
}
void ViewLogFile::CloseEntryDetails()
{
}
void ViewLogFile::OnEntryDetailsClosed(DlgMsgProperties*)
{
}
void ViewLogFile::OnGetDispInfo(ListDispInfo&)
{
}
void ViewLogFile::OnItemChanged(const ListItemChange& change)
{
    CListCtrlEx::OnItemChanged(change);
}
void ViewLogFile::OnStateRangeChanged(long, long, unsigned, unsigned)
{
}
std::string ViewLogFile::GetItemTipText(int)
{
    return {};
}
