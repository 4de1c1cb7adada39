#pragma once
// The Properties dialog of the open source: a two-column list of what every source has (path,
// type, entry count, the memory of the active filter's result) and then the source's own
// read-only properties. It remembers its placement and column widths and changes nothing.

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CListCtrlEx;
class LogSource;
class WindowPlacement;

class DlgSourceProperties : public wxDialog {
public:
    enum { IDD = 223, IDC_LIST = 1064 };
    static constexpr const char* Section = "Source Properties Dialog";

    // stillIndexing: the view's index thread runs; filterResultCount: the entries of the active
    // filter result (0 without one).
    DlgSourceProperties(wxWindow* parent, LogSource* source, bool stillIndexing = false,
                        unsigned filterResultCount = 0);
    ~DlgSourceProperties() override;

    // The rows as name and value.
    static std::vector<std::pair<std::string, std::string>> MakeRows(LogSource* source, unsigned filterResultCount);
    // The dialog's title.
    static std::string MakeTitle(const std::string& path, bool stillIndexing);

    CListCtrlEx* GetList() const { return m_list; }

private:
    CListCtrlEx* m_list = nullptr;
    std::unique_ptr<WindowPlacement> m_placement;
};
