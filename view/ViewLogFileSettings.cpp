// The view's settings: what it stores when its source closes, its fonts, the indentation and
// outline switches, and the labels of its per-column submenus.

#include "view/ViewLogFile.h"

#include "controls/UiText.h"
#include "filters/FilterMgr.h"
#include "platform/Profile.h"
#include "view/ViewHost.h"
#include "view/data/ColumnMenuText.h"

#include <wx/dialog.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

// The profile section shared by the view-wide settings in this file; settings that belong to one
// kind of source go to a section of their own, built in SaveSettings.
constexpr const char* Settings = "Settings";
// The size the font dialog's 8 points becomes: 8 points read poorly in the list.
constexpr int SmallestSize = 80;
// In tenths of a point, like the other sizes here: a choice of 8 points arrives as 80 and is used
// as 85, that is 8.5 points.
constexpr int SmallestSizeUsed = 85;

const char* Flag(bool on)
{
    return on ? "Y" : "N";
}

// Takes the size in tenths, so 85 gives an 8.5 point font. A size of zero or less gives an invalid
// font, which callers must catch with IsOk before they use it.
wxFont PointFont(const std::string& face, int tenths, bool fixed)
{
    if (tenths <= 0)
        return wxFont();
    wxFontInfo info(static_cast<float>(tenths) / 10.0f);
    info.FaceName(ToWxString(face));
    // The family steers the toolkit to a fixed-width substitute when the named face is not
    // installed.
    if (fixed)
        info.Family(wxFONTFAMILY_TELETYPE);
    return wxFont(info);
}

// The font dialog of fixed-font sources: the toolkit's dialog cannot keep to fixed-width faces,
// so this one lists only those, with the size in half points.
class DlgFixedFont : public wxDialog {
public:
    DlgFixedFont(wxWindow* parent, const std::string& face, int tenths)
        : wxDialog(parent, wxID_ANY, "Font", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    {
        // The second argument limits the list to fixed-width faces.
        wxArrayString faces = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, true);
        // Sorted before the list box is filled and searched: the index found below is used as a
        // list box row, so both must have the same order.
        faces.Sort();
        faces_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(260, 200), faces);
        const int current = faces.Index(ToWxString(face));
        // A face that is no longer installed falls back to the first one. With no faces at all
        // nothing is selected, and Face() then returns an empty string.
        if (!faces.empty())
            faces_->SetSelection(current != wxNOT_FOUND ? current : 0);
        // The control works in points and the caller in tenths: 85 shows as 8.5. Without a usable
        // size it starts at 10 points.
        size_ = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                     4.0, 72.0, tenths > 0 ? tenths / 10.0 : 10.0, 0.5);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, wxID_ANY, "&Font (fixed width):"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
        sizer->Add(faces_, 1, wxEXPAND | wxALL, 8);
        sizer->Add(new wxStaticText(this, wxID_ANY, "&Size:"), 0, wxLEFT | wxRIGHT, 8);
        sizer->Add(size_, 0, wxALL, 8);
        sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
        SetSizerAndFit(sizer);
    }
    std::string Face() const
    {
        const int selected = faces_->GetSelection();
        return selected == wxNOT_FOUND ? std::string() : ToUtf8(faces_->GetString(static_cast<unsigned>(selected)));
    }
    // Adding a half before the cut to an integer rounds to the nearest tenth, so a product that
    // lands just under 83 still gives 83.
    int Tenths() const { return static_cast<int>(size_->GetValue() * 10.0 + 0.5); }

private:
    // Both controls are children of the dialog, which destroys them; these pointers are never
    // deleted here.
    wxListBox* faces_ = nullptr;
    wxSpinCtrlDouble* size_ = nullptr;
};

} // namespace

// Must run while the source and the columns are still there: the per-source section is named after
// the source's type, and the column order is stored before the columns go.
void ViewLogFile::SaveSettings()
{
    // The index build and the filter run are both stopped before anything is stored or the columns
    // are removed.
    StopIndexThread();
    FilterMgr& filters = FilterMgr::Instance();
    filters.StopPipeline();

    WriteProfileString(Settings, "Indent", Flag(indent_));
    WriteProfileString(Settings, "Outline", Flag(outline_));
    WriteProfileString(Settings, "Filters Include Bookmarks", Flag(includeBookmarks_));
    WriteProfileString(Settings, "Wrap Bookmark Search", Flag(wrapBookmarkSearch_));
    WriteProfileString(Settings, "Filters Show Stats", Flag(filters.GetShowStats()));
    WriteProfileInt(Settings, "Filters Prompt for Variables", filters.GetPromptForVariables());
    WriteProfileString(Settings, "Filters Autosave", Flag(filters.GetAutosave()));
    WriteProfileInt(Settings, "Color Time Option", timeColorUnit_);
    WriteProfileInt(Settings, "Color Alternating Rows", alternatingPeriod_);
    WriteProfileString(Settings, "Color Regex match case", Flag(colorRegexMatchCase_));
    WriteProfileString(Settings, "Proportion Font Name", propFontName_);
    WriteProfileInt(Settings, "Proportion Font Size", propFontSize_);
    WriteProfileString(Settings, "Monospaced Font Name", monoFontName_);
    WriteProfileInt(Settings, "Monospaced Font Size", monoFontSize_);

    const char* type = source_ ? source_->GetTypeName() : nullptr;
    // Without a type name there is no section to tell this kind of source from others, and without
    // columns there is no order worth storing, so the stored values stay as they are.
    if (type && *type && columnCount_ > 0) {
        const std::string section = std::string("Sources\\") + type;
        // The order stored before is handed to GetColumnOrder, so it has to be read before the
        // write replaces it.
        const std::string previous = GetProfileString(section, "Column Order");
        WriteProfileString(section, "Column Order", GetColumnOrder(previous.c_str()));
        WriteProfileInt(section, "Navigation Type", navigationType_);
        // Coloring switched off is stored as mode 0; the mode it had is not kept.
        WriteProfileInt(section, "Color", coloring_ ? colorMode_ : 0);
        WriteProfileInt(section, "Color Column", colorColumn_);
    }
    DeleteAllColumns();
}

void ViewLogFile::SetFonts(const std::string& monoName, int monoSize, const std::string& propName, int propSize)
{
    monoFontName_ = monoName;
    monoFontSize_ = monoSize == SmallestSize ? SmallestSizeUsed : monoSize;
    WriteProfileString(Settings, "Monospaced Font Name", monoFontName_);
    WriteProfileInt(Settings, "Monospaced Font Size", monoFontSize_);
    propFontName_ = propName;
    propFontSize_ = propSize;
    WriteProfileString(Settings, "Proportion Font Name", propFontName_);
    WriteProfileInt(Settings, "Proportion Font Size", propFontSize_);
    // MakeListFont takes no arguments, so the names and sizes must be set in the fields before
    // this call. An invalid font leaves the list with the one it has.
    const wxFont font = MakeListFont();
    if (font.IsOk()) {
        SetListFont(&font);
        rows_.clear();
        CListCtrlEx::Refresh();
    }
    CreateBookmarkFont();
}

void ViewLogFile::ShowFontDialog()
{
    // Without a source the choice applies to the proportional font.
    const bool fixed = source_ && source_->UseFixedFont();
    std::string face;
    int size = 0;
    if (fixed) {
        DlgFixedFont dialog(this, monoFontName_, monoFontSize_);
        if (dialog.ShowModal() == wxID_OK) {
            face = dialog.Face();
            size = dialog.Tenths();
        }
    } else {
        wxFontData data;
        data.SetInitialFont(MakeListFont());
        // Only the face and the size are kept below, so the dialog offers no color, underline or
        // strikeout.
        data.EnableEffects(false);
        wxFontDialog dialog(this, data);
        if (dialog.ShowModal() == wxID_OK) {
            const wxFont chosen = dialog.GetFontData().GetChosenFont();
            face = ToUtf8(chosen.GetFaceName());
            size = static_cast<int>(chosen.GetFractionalPointSize() * 10.0 + 0.5);
        }
    }
    // A cancelled dialog leaves the face empty and the size 0, and so does a fixed-font list
    // without a selection leave the face empty: nothing is changed or stored then.
    if (!face.empty() && size > 0) {
        if (size == SmallestSize)
            size = SmallestSizeUsed;
        if (fixed) {
            monoFontName_ = face;
            monoFontSize_ = size;
            WriteProfileString(Settings, "Monospaced Font Name", face);
            WriteProfileInt(Settings, "Monospaced Font Size", size / 10);
        } else {
            propFontName_ = face;
            propFontSize_ = size;
            WriteProfileString(Settings, "Proportion Font Name", face);
            WriteProfileInt(Settings, "Proportion Font Size", size / 10);
        }
        const wxFont font = PointFont(face, size, fixed);
        if (font.IsOk()) {
            SetListFont(&font);
            // Dropped before the repaint, so that no row prepared under the old font is drawn
            // again.
            rows_.clear();
            CListCtrlEx::Refresh();
        }
    }
    CreateBookmarkFont();
}

// Switching indentation off takes the outline with it; switching it on again does not bring the
// outline back. The flags reach the profile only in SaveSettings.
void ViewLogFile::SetIndenting(bool on)
{
    indent_ = on;
    if (!on) {
        outline_ = false;
        SetImageList(nullptr, ListImageState);
    }
    CListCtrlEx::Refresh();
}

void ViewLogFile::SetOutline(bool on)
{
    // The view supplies no state images: the flag is kept and stored, and shows nothing.
    outline_ = on;
    if (!on)
        SetImageList(nullptr, ListImageState);
    CListCtrlEx::Refresh();
}

// Collects the column names and the texts of up to three rows, from which MakeColumnMenuLabels
// makes the labels. Without a source the list comes back empty.
void ViewLogFile::GetColumnMenuLabels(std::vector<std::string>& labels, bool filterBy)
{
    labels.clear();
    if (!source_)
        return;
    std::vector<std::string> names;
    for (unsigned i = 0; i < columnCount_; ++i) {
        const char* name = source_->GetColumnName(static_cast<int>(i));
        // A missing name still takes its place, so that an index stays the column's number.
        names.emplace_back(name ? name : "");
    }
    // For the filter commands a row from FilterByFocusItem stands in for the whole selection and
    // counts as one; -1 falls back to the selected rows.
    const long focus = filterBy ? FilterByFocusItem() : -1;
    const long selected = focus >= 0 ? 1 : GetSelectedCount();
    std::vector<std::vector<std::string>> values;
    long item = -1;
    // Three rows are enough for samples, however large the selection. With 10 rows selected, three
    // are read, but the count passed on at the end is still 10.
    for (long k = 0; k < std::min(selected, 3L); ++k) {
        // The search goes on from the row found last; the initial -1 makes it start at the top.
        item = focus >= 0 ? focus : GetNextItem(item, ListNextSelected);
        if (item < 0)
            break;
        // A row whose entry cannot be had is still added, with empty texts, so every row has one
        // value per column.
        std::vector<std::string> row(names.size());
        LogEntry* entry = nullptr;
        GetItemEntry(static_cast<int>(item), &entry);
        for (std::size_t i = 0; entry && i < names.size(); ++i) {
            const char* text = entry->GetColumnText(static_cast<int>(i));
            row[i] = text ? text : "";
        }
        values.push_back(std::move(row));
    }
    labels = MakeColumnMenuLabels(names, values, selected);
}

// Replaces one placeholder item with an item per column. The menu must still hold that
// placeholder; without it nothing is changed.
void ViewLogFile::FillCopyColumnMenu(wxMenu* menu)
{
    if (!menu)
        return;
    // Also the base of the commands' ids: column 2 gets the placeholder's id plus 2.
    constexpr int placeholder = ID_VIEW_COPY_COLUMN_FIRST;
    wxMenuItem* item = menu->FindChildItem(placeholder);
    if (!item)
        return;
    size_t position = 0;
    // The position is looked up before the item is destroyed, since the pointer is of no use
    // afterwards. The first column takes over the placeholder's id, so the old item must be gone
    // by then.
    for (; position < menu->GetMenuItemCount(); ++position) {
        if (menu->FindItemByPosition(position) == item)
            break;
    }
    menu->Destroy(item);
    if (columnCount_ == 0) {
        menu->Insert(position, ID_VIEW_NO_COLUMNS, "No Columns");
        return;
    }
    std::vector<std::string> labels;
    GetColumnMenuLabels(labels, false);
    wxImageList* images = host_ ? host_->GetCommandImages() : nullptr;
    // The column pictures follow those of the entry types in the image list: with 5 types, column
    // 2 has picture 7. A column beyond the end of the list gets none.
    const int types = source_ ? source_->GetEntryTypeCount() : 0;
    for (unsigned i = 0; i < columnCount_; ++i) {
        const int column = static_cast<int>(i);
        std::string text = i < labels.size() ? labels[i] : std::string();
        if (text.empty()) {
            const char* name = source_->GetColumnName(column);
            text = name ? name : "";
        }
        auto* entry = new wxMenuItem(menu, placeholder + column, ToWxString(text));
        if (images && types + column < images->GetImageCount())
            entry->SetBitmap(images->GetBitmap(types + column));
        // Each item goes one place further, which keeps the columns in order and pushes down what
        // followed the placeholder: from position 3, three columns land at 3, 4 and 5.
        menu->Insert(position + i, entry);
    }
}
