/*
 * Fills a list with one row for each column of the source and shows the chosen row's column as an
 * HTML page beside it. Create builds the children, loads the rows and selects one last; the
 * selection comes back through DetailsList's callback to SelectColumn, which renders the page from
 * the entry. Later size changes go through LayoutChildren, which leaves the splitter where it
 * stands. Escape and the close event both end in CloseNow, which saves the state, lets go of the
 * entry, tells the view and destroys the window, in that order.
 */
#include "view/DlgMsgProperties.h"

#include "controls/CListCtrlEx.h"
#include "controls/ControlImages.h"
#include "controls/CtrlHtml.h"
#include "controls/CtrlSplitter.h"
#include "controls/ToolkitMinimum.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "platform/Profile.h"
#include "view/EntryText.h"
#include "view/ViewLogFile.h"

#include <functional>

namespace {

// Holds the window placement and the splitter offset; the chosen column is stored apart, under the
// source's type.
constexpr const char* PlacementSection = "Message Details Dialog";
constexpr int Margin = 11;
constexpr int SplitterWidth = 5;
constexpr int DefaultListWidth = 200;

// The list of columns: choosing a row shows that column's page.
class DetailsList : public CListCtrlEx {
public:
    DetailsList(wxWindow* parent, std::function<void(long)> chosen)
        : CListCtrlEx(parent, ID_DETAILS_LIST, wxDefaultPosition, wxDefaultSize,
                      wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_THEME),
          chosen_(std::move(chosen))
    {
    }

protected:
    void OnItemChanged(const ListItemChange& change) override
    {
        CListCtrlEx::OnItemChanged(change);
        const unsigned mask = ListStateSelected | ListStateFocused;
        // The callback runs only when a row goes from neither selected nor focused to selected, so
        // a later notice that just adds the focus does not render the same page twice. A negative
        // item names no row.
        if (change.item >= 0 && (change.oldState & mask) == 0 && (change.newState & ListStateSelected))
            chosen_(change.item);
    }

private:
    std::function<void(long)> chosen_;
};

// "Sources\" and the type name; empty for a source without one.
std::string TypeSection(LogSource* source)
{
    // A null source, a null name and an empty name all give the empty section, which Create and
    // SaveState take to mean that no column is remembered.
    const char* type = source ? source->GetTypeName() : nullptr;
    return type && *type ? std::string("Sources\\") + type : std::string();
}

} // namespace

// No window exists after this: the base is default-constructed, and Create must follow. The source
// is kept as a plain pointer, the entry is moved in.
DlgMsgProperties::DlgMsgProperties(ViewLogFile* view, LogSource* source, LogEntryPtr entry)
    : view_(view), source_(source), entry_(std::move(entry))
{
}

// CloseNow sets view_ to null before it tells the view, so a dialog closed that way is not
// reported a second time here.
DlgMsgProperties::~DlgMsgProperties()
{
    // A dialog destroyed with its parent, without a close first, still leaves the view's list.
    if (view_)
        view_->OnEntryDetailsClosed(this);
}

// False only when the window itself cannot be made. A page that fails leaves html_ null, which the
// later steps test for.
bool DlgMsgProperties::Create(wxWindow* parent)
{
    if (!wxDialog::Create(parent, wxID_ANY, "Entry Details", wxDefaultPosition, wxSize(760, 480),
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    Bind(wxEVT_CLOSE_WINDOW, &DlgMsgProperties::OnClose, this);
    // The hook sees keys before the focused child does. Enter is swallowed by not being skipped;
    // other keys but Escape need the Skip to reach the list or the page.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            CloseNow();
        else if (e.GetKeyCode() != WXK_RETURN && e.GetKeyCode() != WXK_NUMPAD_ENTER)
            e.Skip();
    });

    list_ = new DetailsList(this, [this](long row) { SelectColumn(static_cast<int>(row)); });
    list_->SetExtendedStyle(ListExLabelTip | ListExFullRowSelect);
    list_->InsertColumn(0, "", ListFormatLeft, 2000);
    html_ = new CtrlHtml;
    if (!html_->Create(this)) {
        // The dialog opens without its page.
        html_->Destroy();
        html_ = nullptr;
    }
    // wx 3.2 shows a dialog whose frame it has just learnt at a pixel or two before its size:
    // the page and the list never get less than their scroll bars need (a dialog smaller than
    // that shows a part of them).
    if (html_)
        htmlLeast_ = ToolkitMinimumSize(html_);
    const wxSize client = GetClientSize();
    // Without a stored offset this is 11 + 200 = 211: the list covers 11 to 210, the bar 211 to
    // 215, and the page starts at 217.
    const int offset = GetProfileInt(PlacementSection, "Splitter Offset", Margin + DefaultListWidth);
    splitter_ = new CtrlXSplitter(this, ID_SPLITTER_BAR, wxPoint(offset, Margin),
                                  wxSize(SplitterWidth, std::max(1, client.y - 2 * Margin)));
    list_->SetSize(Margin, Margin, std::max(1, offset - Margin), std::max(list_->LeastSize().y, client.y - 2 * Margin));
    splitter_->AddLeftWindow(list_);
    if (html_) {
        html_->SetSize(offset + SplitterWidth + 1, Margin,
                       std::max(htmlLeast_.x, client.x - offset - SplitterWidth - 1 - Margin),
                       std::max(htmlLeast_.y, client.y - 2 * Margin));
        splitter_->AddRightWindow(html_);
    }
    splitter_->MoveLinkedWindows();
    Bind(wxEVT_SIZE, &DlgMsgProperties::OnSize, this);

    images_ = std::make_unique<wxImageList>(16, 16, true, 0);
    const int count = source_ ? source_->GetColumnCount() : 0;
    for (int column = 0; column < count; ++column) {
        Icon* icon = source_->GetColumnIcon(column);
        // The bitmap is made before the icon is destroyed; the icon is this loop's to free.
        images_->Add(IconToBitmap(icon));
        DestroyIcon(icon);
    }
    list_->SetImageList(images_.get(), ListImageSmall);
    for (int column = 0; column < count; ++column) {
        const char* name = source_->GetColumnName(column);
        const char* text = entry_ ? entry_->GetColumnText(column) : "";
        // A text of exactly MaxCellBytes is still shown whole; only a longer one goes through
        // CutForDisplay.
        const std::size_t length = BoundedLength(text, MaxCellBytes);
        std::string row = std::string(name ? name : "") + ":  ";
        row += length <= MaxCellBytes ? std::string(text ? text : "", length) : CutForDisplay(text, MaxCellBytes);
        // Rows are inserted at the column's own number, so a row index, an image index and a
        // column number are the same thing.
        list_->InsertItem(column, ToWxString(row), column);
    }

    if (count > 0) {
        const int message = source_->GetMessageColumn();
        const std::string section = TypeSection(source_);
        int column = section.empty() ? message : GetProfileInt(section, "Msg Details Column", message);
        // A stored column may not fit this source: 7 of 5 columns falls back to the message
        // column, or to 0 when that is out of range too.
        if (column < 0 || column >= count)
            column = message >= 0 && message < count ? message : 0;
        list_->SetItemState(column, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
        list_->EnsureVisible(column, false);
    }
    // Restored once the size handler is bound, so a changed size lays the children out again.
    WindowPlacement(this, PlacementSection).Restore();
    return true;
}

void DlgMsgProperties::OnSize(wxSizeEvent& event)
{
    event.Skip();
    LayoutChildren();
}

void DlgMsgProperties::LayoutChildren()
{
    if (!list_ || !splitter_)
        return;
    const wxSize client = GetClientSize();
    const int height = std::max(1, client.y - 2 * Margin);
    // The bar keeps its x and width, and only the page takes up a change in the dialog's width: at
    // x 217 in a client area 800 wide it gets 800 - 11 - 217 = 572.
    const wxRect bar = splitter_->GetRect();
    splitter_->SetSize(bar.x, Margin, bar.width, height);
    splitter_->Refresh();
    const wxRect list = list_->GetRect();
    list_->SetSize(list.x, list.y, list.width, std::max(list_->LeastSize().y, client.y - Margin - list.y));
    if (html_) {
        const wxRect page = html_->GetRect();
        html_->SetSize(page.x, page.y, std::max(htmlLeast_.x, client.x - Margin - page.x),
                       std::max(htmlLeast_.y, client.y - Margin - page.y));
    }
}

void DlgMsgProperties::SelectColumn(int column)
{
    // Set before the test, so the choice is remembered even when there is no page to show it.
    currentColumn_ = column;
    if (!html_ || !entry_)
        return;
    // The three bytes are the UTF-8 byte order mark, which marks the page's encoding.
    html_->SetHtml("\xEF\xBB\xBF" + ColumnPage(entry_.get(), column, formatter_));
}

void DlgMsgProperties::OnClose(wxCloseEvent&)
{
    CloseNow();
}

void DlgMsgProperties::SaveState()
{
    WindowPlacement(this, PlacementSection).Save();
    if (splitter_)
        WriteProfileInt(PlacementSection, "Splitter Offset", splitter_->GetPosition().x);
    const std::string section = TypeSection(source_);
    // -1 means that no row was ever chosen, and the stored column stays as it was.
    if (currentColumn_ >= 0 && !section.empty())
        WriteProfileInt(section, "Msg Details Column", currentColumn_);
}

void DlgMsgProperties::CloseNow()
{
    if (closed_)
        return;
    closed_ = true;
    // Must come before Destroy, as it reads the window's placement and the splitter's position.
    SaveState();
    // The entry goes back to its source now, not when wxWidgets deletes the window at idle
    // time: the source may be gone by then.
    entry_.reset();
    if (view_) {
        ViewLogFile* view = view_;
        // Cleared before the call, so neither the view's answer nor the destructor can report this
        // dialog again.
        view_ = nullptr;
        view->OnEntryDetailsClosed(this);
    }
    Destroy();
}
