// The view's selection writers: the list, its entries and columns as the writers' source.

#include "view/ViewLogFile.h"

#include "controls/DlgStatus.h"
#include "filters/FilterMgr.h"
#include "view/data/ProgressTicker.h"
#include "view/data/SelectionWriters.h"

#include <wx/settings.h>

namespace {

class StatusProgress : public SelectionProgress {
public:
    StatusProgress(wxWindow* owner, const std::string& title)
    {
        dialog_ = new DlgStatus;
        if (!dialog_->Create(owner, title)) {
            dialog_->Destroy();
            dialog_ = nullptr;
        }
    }
    ~StatusProgress() override
    {
        if (dialog_)
            dialog_->Destroy();
    }
    void SetText(const std::string& text) override
    {
        if (dialog_)
            dialog_->SetText(text);
    }
    void SetRange(int maximum) override
    {
        if (dialog_)
            dialog_->SetRange(maximum);
    }
    bool Step(int position) override
    {
        if (!dialog_)
            return true;
        if (ticker_.Due()) {
            dialog_->SetProgress(position);
            dialog_->PumpMessages();
        }
        return !dialog_->IsCancelled();
    }

private:
    DlgStatus* dialog_ = nullptr;
    ProgressTicker ticker_;
};

// The row colour of an entry, as the view draws it.
COLORREF RowColor(ViewLogFile& view, int item, LogEntry& entry)
{
    return view.GetRowColor(&entry, view.ItemToEntry(item));
}

class ViewSelection : public SelectionSource {
public:
    explicit ViewSelection(ViewLogFile& view) : view_(view) {}

    SelectionLayout GetLayout() override
    {
        SelectionLayout layout;
        LogSource* source = view_.GetSource();
        const int count = view_.GetColumnCount();
        for (int i = 0; i < count; ++i) {
            SelectionColumn column;
            const char* name = source ? source->GetColumnName(i) : nullptr;
            column.name = name ? name : "";
            column.width = view_.GetColumnWidth(i);
            column.alignment = view_.GetColumnFormat(i);
            column.visible = view_.IsColumnVisible(i);
            layout.columns.push_back(std::move(column));
        }
        layout.displayOrder = view_.GetColumnOrderArray();
        if (source) {
            layout.timeColumn = source->GetTimeColumn();
            layout.messageColumn = source->GetMessageColumn();
            layout.contextColumn = source->GetContextColumn();
            const char* path = source->GetPath();
            layout.title = path ? path : "";
        }
        FilterMgr& filters = FilterMgr::Instance();
        if (filters.GetCurrentResultSet())
            layout.title += " [Filtered with \"" + filters.GetCurrentKey() + "\"]";
        layout.indent = view_.GetIndenting();
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        layout.tableColor = RGB(face.Red(), face.Green(), face.Blue());
        return layout;
    }
    int GetSelectedCount() override { return static_cast<int>(view_.GetSelectedCount()); }
    int NextSelected(int item) override { return static_cast<int>(view_.GetNextItem(item, ListNextSelected)); }
    LogEntry* ReadItem(int item) override
    {
        // Read past the cache, so a long export does not displace the rows on screen.
        try {
            return view_.GetEntryCache().GetEntry(view_.ItemToEntry(item), false, -1);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    COLORREF GetRowColor(int item, LogEntry& entry) override { return RowColor(view_, item, entry); }
    std::unique_ptr<SelectionProgress> MakeProgress(const std::string& title) override
    {
        return std::make_unique<StatusProgress>(&view_, title);
    }

private:
    ViewLogFile& view_;
};

} // namespace

void ViewLogFile::WriteSelectionText(std::ostream& out, int count, const char* lineEnd)
{
    ViewSelection selection(*this);
    ::WriteSelectionText(selection, out, count, lineEnd);
}

void ViewLogFile::WriteSelectionCsv(std::ostream& out, bool normalConvention, int count, const char* lineEnd)
{
    ViewSelection selection(*this);
    ::WriteSelectionCsv(selection, out, normalConvention, count, lineEnd);
}

void ViewLogFile::WriteSelectionXml(std::ostream& out, int count, const char* lineEnd)
{
    ViewSelection selection(*this);
    ::WriteSelectionXml(selection, out, count, lineEnd);
}

void ViewLogFile::WriteSelectionHtml(std::ostream& out, int count, const char* lineEnd)
{
    ViewSelection selection(*this);
    ::WriteSelectionHtml(selection, out, count, lineEnd);
}

void ViewLogFile::WriteSelectionRtf(std::ostream& out, int count, const char* lineEnd)
{
    ViewSelection selection(*this);
    ::WriteSelectionRtf(selection, out, count, lineEnd);
}
