#include "controls/CtrlHtml.h"

bool CtrlHtml::Create(wxWindow* parent, wxWindowID id)
{
    return wxPanel::Create(parent, id);
}
void CtrlHtml::SetHtml(const std::string& html)
{
    html_ = html;
}
void CtrlHtml::FindText(const std::wstring&, bool, bool)
{
}
std::string CtrlHtml::GetPageText() const
{
    return {};
}
std::string CtrlHtml::GetSelectedText() const
{
    return {};
}
void CtrlHtml::WhenLoaded(std::function<void()> done)
{
    done();
}
void CtrlHtml::Copy()
{
}
void CtrlHtml::SelectAll()
{
}
