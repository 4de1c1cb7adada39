// The view's row colours and its own drawing of rows: the five colouring modes with their key
// caches, selected rows in the view's selection colours with a focus frame, bookmarked rows
// underlined with the bookmark over their image, the empty list's text, the header images
// that mark the colour column, and the colouring commands.

#include "view/ViewLogFile.h"

#include "controls/ControlImages.h"
#include "core/MessageBox.h"
#include "filterlang/BoolExp.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filters/FilterMgr.h"
#include "view/DlgColorByRegEx.h"
#include "view/RegexErrorText.h"
#include "view/ViewNavCommands.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

constexpr COLORREF White = 0xFFFFFF;
// A COLORREF holds red in its lowest byte, so this is red 255, green 255, blue 64, a yellow. It
// marks rows that matched but yield no key to choose a colour by.
constexpr COLORREF NoKey = 0x40FFFF;
constexpr COLORREF Alternate = 0xDEFFDE;
constexpr COLORREF SelectedFocused = 0xFFE2C2;
constexpr COLORREF SelectedUnfocused = 0xFFE8CD;
// Read from the lowest byte, this is red 0x33, green 0x99, blue 0xFF: a stronger blue than the row
// fill, so that the frame stands out from it.
constexpr COLORREF FrameFocused = 0xFF9933;
constexpr COLORREF FrameUnfocused = 0xFFA341;
// Filter alternatives that get a colour of their own.
constexpr int FilterColorKeys = 999;

wxColour ToColour(COLORREF c)
{
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The calendar part of a FILETIME (UTC, 100 ns ticks) that the unit names.
int TimeKey(EntryTime time, int unit)
{
    // For a time of 1 h 1 min 5.25 s, or 36652500000 ticks, unit 2 gives 61 % 60 = 1, unit 3 gives
    // 3665 % 60 = 5 and unit 4 gives 3665250 % 1000 = 250.
    switch (unit) {
    case 2:
        return static_cast<int>(time / 600000000ull % 60);
    case 3:
        return static_cast<int>(time / 10000000ull % 60);
    case 4:
        return static_cast<int>(time / 10000ull % 1000);
    default:
        // Serves unit 1, the hours, and any value outside 2 to 4. The time above gives 1 here.
        return static_cast<int>(time / 36000000000ull % 24);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Colours

void ViewLogFile::ClearColorCache()
{
    // The row colours were taken from the two key maps, so they must go together with them.
    // Otherwise rows already drawn would keep colours that their keys no longer have.
    rowColors_.clear();
    intColors_.clear();
    textColors_.clear();
    colorGenerator_.Reset();
}

// Sets the mode and turns colouring on, but leaves the key maps, the header and the screen alone.
// Callers run ClearColorCache before it, and UpdateHeaderImages and Refresh after it.
void ViewLogFile::SetColorMode(int mode)
{
    rowColors_.clear();
    coloring_ = true;
    colorMode_ = mode;
    if (mode == 2) {
        // Colours are handed out in key order before any row is drawn, so that the colour of a
        // filter alternative does not depend on which rows come into view first.
        for (int key = 1; key <= FilterColorKeys; ++key)
            intColors_[key] = colorGenerator_.Next();
    }
}

// A key gets its colour when it is first met and keeps it until ClearColorCache. Time parts,
// indents and filter steps share this map, so it must be emptied when the meaning of the keys
// changes.
COLORREF ViewLogFile::IntKeyColor(int key)
{
    const auto found = intColors_.find(key);
    if (found != intColors_.end())
        return found->second;
    const COLORREF color = colorGenerator_.Next();
    intColors_.emplace(key, color);
    return color;
}

// The counterpart of IntKeyColor for text keys, used when colouring by a column's text or by a
// regular expression's group. Equal texts share one colour.
COLORREF ViewLogFile::TextKeyColor(const std::string& key)
{
    const auto found = textColors_.find(key);
    if (found != textColors_.end())
        return found->second;
    const COLORREF color = colorGenerator_.Next();
    textColors_.emplace(key, color);
    return color;
}

// Finds the key of an entry in the current mode and turns it into a colour. Rows without a key are
// White. Nothing is cached per row here; CachedRowColor does that.
COLORREF ViewLogFile::GetRowColor(LogEntry* entry, unsigned entryNumber)
{
    if (!coloring_ || !entry || !source_)
        return White;
    switch (colorMode_) {
    case 1: {
        // Time stamps are coloured by the chosen calendar part, since by their text nearly every
        // row would get a colour of its own. The test for a column of 0 or more keeps a missing
        // colour column from matching a missing time column.
        if (colorColumn_ >= 0 && colorColumn_ == source_->GetTimeColumn())
            return IntKeyColor(TimeKey(entry->GetTime(), timeColorUnit_));
        // A colour that the entry itself supplies goes before one derived from the text. The value
        // 0 means none, so plain black cannot be supplied this way.
        const COLORREF own = entry->GetColumnColor(colorColumn_);
        if (own != 0)
            return own;
        const char* text = entry->GetColumnRawText(colorColumn_);
        // An empty text and a lone "0" count as no value and stay White; "00" or "01" get a
        // colour.
        if (!text || !*text || (text[0] == '0' && !text[1]))
            return White;
        return TextKeyColor(text);
    }
    case 2:
        return FilterResultColor(entry, entryNumber);
    case 3:
        return IntKeyColor(entry->GetIndent());
    case 4: {
        try {
            // The match result points into this text rather than copying it, so the text must stay
            // valid until the group has been copied out below.
            const char* text = entry->GetColumnText(colorColumn_);
            std::cmatch match;
            if (!std::regex_search(text ? text : "", match, colorRegex_))
                return White;
            // The size counts the whole match plus the groups, so 2 means exactly one group. On
            // the text id=42 the expression id=([0-9]+) gives the key 42, while id=[0-9]+ without
            // a group gives NoKey.
            if (match.size() != 2)
                return NoKey;
            return TextKeyColor(match[1].str());
        } catch (const std::exception&) {
            // A search can throw, for instance when the expression gets too complex for a text.
            // The row then stays White and painting goes on.
            return White;
        }
    }
    case 5: {
        // A stored period of 0 or less counts as 2.
        const unsigned period = alternatingPeriod_ > 0 ? static_cast<unsigned>(alternatingPeriod_) : 2u;
        // Entry numbers start at 0, so a period of 3 colours the entries 2, 5 and 8. The entry
        // number counts, not the row, so neighbouring rows of a filtered list need not alternate
        // evenly.
        return (entryNumber + 1) % period == 0 ? Alternate : White;
    }
    default:
        return White;
    }
}

// Colours an entry by the step count that evaluating the current filter reports for it. Entries
// outside the current result set, and those for which no expression can be evaluated, are White.
COLORREF ViewLogFile::FilterResultColor(LogEntry* entry, unsigned entryNumber)
{
    FilterMgr& filters = FilterMgr::Instance();
    const std::string key = filters.GetCurrentKey();
    if (key.empty())
        return White;
    const std::shared_ptr<ResultSet> set = filters.FindResultSet(key);
    if (!set)
        return White;
    // Held until the method returns, so it covers the membership test, the access to the
    // expression and the evaluation.
    ScopedLock setLock(set->GetLock());
    if (!set->Contains(entryNumber))
        return White;
    const std::shared_ptr<bel::BoolExp> shared = set->GetBoolExp();
    if (!shared)
        return White;
    // The view evaluates its own compilation of the set's text, so it neither waits for the
    // filter stage nor changes the entry the stage has bound.
    if (colorExpressionSet_ != set.get() || colorExpressionText_ != shared->GetText() || !colorExpression_) {
        colorExpression_.reset();
        colorExpressionSet_ = set.get();
        colorExpressionText_ = shared->GetText();
        auto sharedTable = std::dynamic_pointer_cast<bel::LogEntrySymbolTable>(shared->GetSymbolTable());
        if (sharedTable) {
            // The copy gets the user variables of the shared table, so that names in the filter
            // text mean the same in both.
            colorSymbols_ = bel::MakeLogEntrySymbolTable(source_, sharedTable->GetUserVariables());
            auto own = std::make_shared<bel::BoolExp>(colorSymbols_);
            bel::ParseErrors errors;
            try {
                // The copy is kept only after a successful parse. A failed parse or an exception
                // leaves colorExpression_ empty, which makes the row White below.
                if (own->Parse(colorExpressionText_, errors))
                    colorExpression_ = std::move(own);
            } catch (const std::exception&) {
            }
        }
    }
    if (!colorExpression_)
        return White;
    colorSymbols_->SetEntry(entry);
    int steps = 0;
    bool matched = false;
    try {
        matched = colorExpression_->Evaluate(steps);
    } catch (const std::exception&) {
        matched = false;
    }
    // Reached after an exception too, since the handler above only clears matched. The symbol
    // table thus never keeps a pointer to the entry beyond this call.
    colorSymbols_->SetEntry(nullptr);
    if (!matched)
        return White;
    // A match without a step count gets NoKey. Counts from 1 to 999 normally find the colours that
    // SetColorMode prepared, and higher ones get theirs when first met.
    return steps == 0 ? NoKey : IntKeyColor(steps);
}

// ---------------------------------------------------------------------------------------------
// Header images

void ViewLogFile::BuildHeaderImageList(int columnCount)
{
    // Holds two images for each column: the normal ones first, then the alternative ones. With 5
    // columns, column 2 has the images 2 and 7. The lower bound of 1 keeps the initial size above
    // zero when there are no columns.
    headerImages_ = std::make_unique<wxImageList>(16, 16, true, std::max(1, 2 * columnCount));
    if (source_) {
        for (int i = 0; i < columnCount; ++i) {
            Icon* icon = source_->GetColumnIcon(i);
            // Each pass must add one image per column in column order, because the image's index
            // is worked out from the column number. The icon is destroyed here once its bitmap has
            // been added.
            headerImages_->Add(IconToBitmap(icon));
            DestroyIcon(icon);
        }
        for (int i = 0; i < columnCount; ++i) {
            Icon* icon = source_->GetColumnAltIcon(i);
            headerImages_->Add(IconToBitmap(icon));
            DestroyIcon(icon);
        }
    }
    // Only the pointer is passed on; headerImages_ remains the owner, so the list must live as
    // long as the header uses it.
    SetHeaderImageList(headerImages_.get());
}

void ViewLogFile::UpdateHeaderImages()
{
    const int count = static_cast<int>(columnCount_);
    // An image count other than two per column means that the list is missing or was built for
    // another number of columns.
    if (!headerImages_ || headerImages_->GetImageCount() != 2 * count)
        BuildHeaderImageList(count);
    // The colour column gets its image from the second half of the list: with 5 columns and colour
    // column 2 that is 5 + 2 = 7.
    for (int i = 0; i < count && i < GetColumnCount(); ++i)
        SetColumnImage(i, colorMode_ == 1 && i == colorColumn_ ? count + i : i);
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool ViewLogFile::CachedRowColor(long item, unsigned entryNumber, COLORREF& color)
{
    // Only in mode 2 do row colours depend on the current filter, so a change of filter empties
    // the cache there. In the other modes the key is empty and the cache outlives filter changes.
    const std::string key = colorMode_ == 2 ? FilterMgr::Instance().GetCurrentKey() : std::string();
    if (key != rowColorsFilterKey_) {
        rowColors_.clear();
        rowColorsFilterKey_ = key;
    }
    // Looked up by entry rather than by row, so the colours stay right when filtering moves
    // entries to other rows.
    const auto found = rowColors_.find(entryNumber);
    if (found != rowColors_.end()) {
        color = found->second;
        return true;
    }
    LogEntry* entry = nullptr;
    GetItemEntry(static_cast<int>(item), &entry);
    // Nothing is stored for a missing entry, so the next paint asks for it again.
    if (!entry)
        return false;
    color = GetRowColor(entry, entryNumber);
    // The cache is emptied as a whole at 1024 entries. Rows drawn later get the same colours
    // again, because the key maps are kept.
    if (rowColors_.size() >= 1024)
        rowColors_.clear();
    rowColors_.emplace(entryNumber, color);
    return true;
}

// Sets the row's font and colours and notes in drawingSelectedRow_ whether it is selected.
// OnPaintCell and OnPostPaintItem rely on that note for the same row. It is cleared first, so that
// a row left early is not drawn like the selected row before it.
void ViewLogFile::OnPrePaintItem(wxDC&, ListRowPaint& row)
{
    drawingSelectedRow_ = false;
    const unsigned number = ItemToEntry(static_cast<int>(row.item));
    COLORREF color = White;
    // The colour is read first: a row without an entry is left to the list's own drawing.
    if (!CachedRowColor(row.item, number, color))
        return;
    // Comes before the branch for selected rows, so a bookmarked row keeps its font when it is
    // selected.
    if (HasBookmark(bookmarks_, number) && bookmarkFont_.IsOk())
        row.font = bookmarkFont_;
    drawingSelectedRow_ = (row.state & ListStateSelected) != 0;
    if (drawingSelectedRow_) {
        row.background = ToColour(row.listHasFocus ? SelectedFocused : SelectedUnfocused);
        row.foreground = *wxBLACK;
        return;
    }
    row.background = ToColour(color);
    const HlsValue hls = RgbToHls(GetRValue(color), GetGValue(color), GetBValue(color));
    // Bits 8 to 15 of the HLS value choose the text colour: below 96 white, from 96 on black.
    row.foreground = ((hls >> 8) & 0xFF) < 96 ? *wxWHITE : *wxBLACK;
}

// Draws the cells of selected rows completely and returns true for them; false leaves the cell to
// the list.
bool ViewLogFile::OnPaintCell(wxDC& dc, const ListRowPaint& row, ListCellPaint& cell)
{
    if (!drawingSelectedRow_)
        return false;
    // Selected rows: the view fills and writes every cell itself.
    const wxColour fill = row.background;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill));
    wxRect rect = cell.column == 0 ? cell.label : cell.bounds;
    if (cell.column == 0) {
        // The indentation and image part too, in the same colour.
        wxRect front(cell.bounds.x, cell.bounds.y, cell.label.x - cell.bounds.x, cell.bounds.height);
        dc.DrawRectangle(front);
        if (wxImageList* images = GetImageList(ListImageSmall); images && cell.image >= 0 && !cell.icon.IsEmpty()) {
            // The 16 pixel image sits at the right end of the icon area and is centred vertically.
            // An area at x 20, y 100, 36 wide and 20 high puts it at x 55 + 1 - 16 = 40 and y 102.
            const int x = cell.icon.GetRight() + 1 - 16;
            const int y = cell.icon.y + (cell.icon.height - 16) / 2;
            images->Draw(cell.image, dc, x, y, wxIMAGELIST_DRAW_TRANSPARENT);
            // The overlay is always the last image of the small image list, so that place must
            // stay reserved for it.
            if (cell.overlay > 0 && images->GetImageCount() > 0)
                images->Draw(images->GetImageCount() - 1, dc, x, y, wxIMAGELIST_DRAW_TRANSPARENT);
        }
    }
    dc.DrawRectangle(rect);
    // The list's own text drawing in the list's own text rectangle: the same line, cut, place
    // and baseline as the rows not selected, so that selecting changes the colours only.
    const wxRect text = CellTextRect(cell);
    // With no room for text the cell is still finished, as its fill is already drawn.
    if (text.width <= 0)
        return true;
    const int format = source_ ? source_->GetColumnAlignment(cell.column) : 0;
    dc.SetTextForeground(row.foreground);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetClippingRegion(rect);
    DrawTextEllipsis(dc, cell.text, text,
                     format == 1   ? ListFormatRight
                     : format == 2 ? ListFormatCenter
                                   : ListFormatLeft);
    // Removed before the next cell, because a new clipping region would only be intersected with
    // this one and text there would be cut away.
    dc.DestroyClippingRegion();
    return true;
}

void ViewLogFile::OnPostPaintItem(wxDC& dc, const ListRowPaint& row)
{
    // The frame is drawn after the cells, whose fills would otherwise cover it, and only on a
    // selected row that has the focus.
    const bool frame = drawingSelectedRow_ && (row.state & ListStateFocused);
    drawingSelectedRow_ = false;
    if (!frame)
        return;
    // With a transparent brush the rectangle is only an outline and the cells stay visible.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(ToColour(row.listHasFocus ? FrameFocused : FrameUnfocused)));
    dc.DrawRectangle(row.rect);
}

void ViewLogFile::OnPaintEmptyArea(wxDC& dc, const wxRect& area)
{
    CListCtrlEx::OnPaintEmptyArea(dc, area);
    if (GetItemCount() > 0)
        return;
    // Placed from the top of the rows, not of the area being painted: a repaint of part of the
    // list would otherwise write the text a second time lower down.
    const wxRect rows = GetRowsRect();
    // The text starts 10 pixels below the top of the rows; the lower bound of 0 keeps a very low
    // list from producing a negative height.
    const wxRect text(rows.x, rows.y + 10, rows.width, std::max(0, rows.GetBottom() - rows.y - 10));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    dc.DrawLabel("No log entries to display.", text, wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
}

bool ViewLogFile::OnHeaderItemClick(int column)
{
    ColorByColumn(column);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Colouring commands

void ViewLogFile::ColorByColumn(int column)
{
    ClearColorCache();
    SetColorMode(1);
    // Must be set before UpdateHeaderImages, which marks this column in the header.
    colorColumn_ = column;
    UpdateHeaderImages();
    CListCtrlEx::Refresh();
}

// Turning colouring off keeps the mode and the column, so turning it on again returns to them. If
// no mode was chosen yet, it starts with colouring by column, and falls back to the message column
// when the stored column is not one of the source's.
void ViewLogFile::SetColoring(bool on)
{
    if (!on) {
        ClearColorCache();
        coloring_ = false;
    } else {
        coloring_ = true;
        if (colorMode_ == 0) {
            colorMode_ = 1;
            if (source_ && (colorColumn_ < 0 || colorColumn_ >= source_->GetColumnCount()))
                colorColumn_ = source_->GetMessageColumn();
        }
    }
    UpdateHeaderImages();
    CListCtrlEx::Refresh();
}

// Returns false after an error message when the expression does not compile. It is compiled into a
// local first, so a bad expression leaves the current expression, column and mode as they were.
bool ViewLogFile::ColorByRegex(const std::string& expression, int column, bool matchCase)
{
    try {
        auto flags = std::regex::ECMAScript;
        if (!matchCase)
            flags |= std::regex::icase;
        std::regex compiled(expression, flags);
        colorRegex_ = std::move(compiled);
    } catch (const std::regex_error& error) {
        ShowMessageBox(RegexErrorMessage(error), MB_OK | MB_ICONERROR, RegexErrorCaption);
        return false;
    }
    colorRegexMatchCase_ = matchCase;
    colorColumn_ = column;
    ClearColorCache();
    SetColorMode(4);
    UpdateHeaderImages();
    CListCtrlEx::Refresh();
    return true;
}

void ViewLogFile::ShowColorByRegexDialog()
{
    if (!source_)
        return;
    DlgColorByRegEx dialog(this, source_);
    // Starts with the setting of the last expression that compiled, as ColorByRegex stores it only
    // then.
    dialog.SetMatchCase(colorRegexMatchCase_);
    if (dialog.ShowModal() != wxID_OK)
        return;
    ColorByRegex(dialog.GetExpression(), dialog.GetColumn(), dialog.GetMatchCase());
}

void ViewLogFile::BindColorCommands()
{
    // Makes one handler per mode. The caches must be cleared before SetColorMode, because for mode
    // 2 that call fills intColors_ and clearing afterwards would throw the prepared colours away.
    const auto onMode = [this](int mode) {
        return [this, mode](wxCommandEvent&) {
            ClearColorCache();
            SetColorMode(mode);
            UpdateHeaderImages();
            CListCtrlEx::Refresh();
        };
    };
    Bind(wxEVT_MENU, onMode(5), viewcmd::ColorAlternating);
    Bind(wxEVT_MENU, onMode(3), viewcmd::ColorIndent);
    Bind(wxEVT_MENU, onMode(2), viewcmd::ColorFilterResult);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SetColoring(false); }, viewcmd::ColorNone);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SetColoring(!coloring_); }, viewcmd::ColorToggle);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowColorByRegexDialog(); }, viewcmd::ColorRegex);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { ColorByColumn(e.GetId() - viewcmd::ColorColumnFirst); },
        viewcmd::ColorColumnFirst, viewcmd::ColorColumnLast);
    const int units[] = {viewcmd::ColorHours, viewcmd::ColorMinutes, viewcmd::ColorSeconds, viewcmd::ColorMilliseconds};
    for (int unit = 1; unit <= 4; ++unit) {
        Bind(
            wxEVT_MENU,
            [this, unit](wxCommandEvent&) {
                // Choosing a unit does not change the mode; it shows only while the time column is
                // the colour column. The caches are cleared because a key such as 5 would now mean
                // another part of the time.
                timeColorUnit_ = unit;
                ClearColorCache();
                CListCtrlEx::Refresh();
            },
            units[unit - 1]);
        Bind(
            wxEVT_UPDATE_UI, [this, unit](wxUpdateUIEvent& e) { e.Check(timeColorUnit_ == unit); }, units[unit - 1]);
    }

    // colorMode_ keeps its value while colouring is off, so coloring_ must be tested too, or a
    // mode would look active when no row is coloured.
    const auto markedIn = [this](int mode) { return coloring_ && colorMode_ == mode; };
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(!coloring_ || colorMode_ == 0); }, viewcmd::ColorNone);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(coloring_ && colorMode_ != 0); }, viewcmd::ColorToggle);
    const std::pair<int, int> modes[] = {
        {viewcmd::ColorAlternating, 5}, {viewcmd::ColorIndent, 3}, {viewcmd::ColorRegex, 4}};
    for (const auto& [id, mode] : modes) {
        // mode is captured by an initializer because C++17 does not let a lambda capture a
        // structured binding by its name.
        Bind(
            wxEVT_UPDATE_UI,
            [this, markedIn, mode = mode](wxUpdateUIEvent& e) {
                e.Enable(GetItemCount() > 0);
                e.Check(markedIn(mode));
            },
            id);
    }
    Bind(
        wxEVT_UPDATE_UI,
        [this, markedIn](wxUpdateUIEvent& e) {
            // Without a current filter FilterResultColor would leave every row White, so the
            // command is offered only when there is one.
            e.Enable(GetItemCount() > 0 && !FilterMgr::Instance().GetCurrentKey().empty());
            e.Check(markedIn(2));
        },
        viewcmd::ColorFilterResult);
    Bind(
        wxEVT_UPDATE_UI,
        [this, markedIn](wxUpdateUIEvent& e) {
            e.Enable(GetItemCount() > 0);
            // The id minus the first column id is the item's column, so at most one item of the
            // block carries the mark.
            e.Check(markedIn(1) && colorColumn_ == e.GetId() - viewcmd::ColorColumnFirst);
        },
        viewcmd::ColorColumnFirst, viewcmd::ColorColumnLast);
}
