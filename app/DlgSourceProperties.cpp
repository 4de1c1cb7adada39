/*
 * Collects what a source reports about itself as name and value texts and shows them in a
 * two-column list. MakeTitle and MakeRows are static and need no window; the constructor calls
 * each once, so the dialog is a snapshot that does not follow a source still being indexed.
 * Default widths are set first and stored ones laid over them, and the destructor writes back the
 * same settings that the constructor reads.
 */
#include "app/DlgSourceProperties.h"

#include "app/CommandImages.h"
#include "app/FrameIds.h"
#include "controls/CListCtrlEx.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/Formatting.h"
#include "core/LogSource.h"
#include "platform/Profile.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <sstream>

namespace {

// A null text becomes "", because building a std::string from a null pointer is undefined
// behaviour.
std::string Text(const char* text)
{
    return text ? text : "";
}

} // namespace

std::string DlgSourceProperties::MakeTitle(const std::string& path, bool stillIndexing)
{
    return path + " Properties" + (stillIndexing ? "(still indexing)" : "");
}

std::vector<std::pair<std::string, std::string>> DlgSourceProperties::MakeRows(LogSource* source,
                                                                               unsigned filterResultCount)
{
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("Log Source Name", Text(source->GetPath()));
    rows.emplace_back("Log Source Type", Text(source->GetTypeName()));
    // The memory that the result's 32-bit entry numbers take.
    std::ostringstream filterSize;
    WriteByteSize(static_cast<std::uint32_t>(4ull * filterResultCount), filterSize);
    rows.emplace_back("Current Filter Size", filterSize.str());
    std::ostringstream count;
    WriteThousands(static_cast<std::uint32_t>(source->GetEntryCount()), count);
    rows.emplace_back("Number of Log Entries", count.str());
    const int properties = source->GetPropertyCount();
    // The source's own properties follow the four fixed rows in index order; a source with none
    // yields just those four.
    for (int j = 0; j < properties; ++j) {
        // The name is copied before the value is asked for, so the row does not depend on the
        // first pointer surviving the second call.
        std::string name = Text(source->GetPropertyName(j));
        rows.emplace_back(std::move(name), Text(source->GetPropertyValue(j)));
    }
    return rows;
}

DlgSourceProperties::DlgSourceProperties(wxWindow* parent, LogSource* source, bool stillIndexing,
                                         unsigned filterResultCount)
    : wxDialog(parent, wxID_ANY, "Source Properties", wxDefaultPosition, wxSize(640, 320),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX)
{
    SetTitle(ToWxString(MakeTitle(Text(source->GetPath()), stillIndexing)));
    SetIcon(CommandIcon(ID_FILE_PROPERTIES));

    m_list = new CListCtrlEx(this, IDC_LIST, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    m_list->SetExtendedStyle(ListExFullRowSelect | ListExGridLines);
    m_list->SetDataTipMode(2);
    m_list->InsertColumn(0, "Property", ListFormatLeft, 200);
    m_list->InsertColumn(1, "Value", ListFormatLeft, 300);
    // Header items are labels, not buttons.
    m_list->SetHeaderButtons(false);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The size is forced to 10 points to match the ScaleColumnWidths(10) call below; change both
    // together.
    font.SetPointSize(10);
    m_list->SetListFont(&font);
    // The widths are pixels of "MS Shell Dlg 2" at 10 points where they were designed.
    m_list->ScaleColumnWidths(10);

    long item = 0;
    for (const auto& [name, value] : MakeRows(source, filterResultCount)) {
        // The item must exist before its second column can be set, and counting up keeps the order
        // of MakeRows.
        m_list->InsertItem(item, ToWxString(name));
        m_list->SetItemText(item, 1, ToWxString(value));
        ++item;
    }

    // The list stretches; OK stays at the top right.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_list, 1, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 11);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    row->Add(ok, 0, wxALL, 11);
    SetSizer(row);
    // Runs before the stored placement is restored, so the restored one is applied last.
    WidenToShowColumns(this, m_list);

    m_placement = std::make_unique<WindowPlacement>(this, Section);
    m_placement->Restore();
    const std::string widths = GetProfileString(Section, "Column Widths", "");
    // With nothing stored yet, the scaled defaults of 200 and 300 stay in force.
    if (!widths.empty())
        m_list->SetColumnWidths(widths.c_str());
}

DlgSourceProperties::~DlgSourceProperties()
{
    // The window and its list still exist here (wx destroys the children after this body).
    m_placement->Save();
    // Stores the text in the list's own format, which the constructor hands back to
    // SetColumnWidths unchanged.
    WriteProfileString(Section, "Column Widths", m_list->GetColumnWidths());
}
