#include "app/PaneFilters.h"

bool PaneFilters::Create(wxWindow* parent, wxWindowID id)
{
    return wxPanel::Create(parent, id);
}
