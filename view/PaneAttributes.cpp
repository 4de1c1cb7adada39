#include "view/PaneAttributes.h"

#include "controls/CListCtrlEx.h"

PaneAttributes::PaneAttributes() = default;
PaneAttributes::~PaneAttributes() = default;

bool PaneAttributes::Create(wxWindow* parent, wxWindowID id)
{
    return wxPanel::Create(parent, id);
}

void PaneAttributes::ShowEntry(LogSource*, LogEntry*)
{
}
std::string PaneAttributes::GetSelectedValues() const
{
    return {};
}
void PaneAttributes::Copy()
{
}
void PaneAttributes::SelectAll()
{
}
