#include "view/PanePreview.h"

bool PanePreview::Create(wxWindow* parent, wxWindowID id)
{
    return wxPanel::Create(parent, id);
}

void PanePreview::SetHtml(const char*)
{
}
