#include "view/DlgMsgProperties.h"

DlgMsgProperties::DlgMsgProperties(ViewLogFile* view, LogSource* source, LogEntryPtr entry)
    : view_(view), source_(source), entry_(std::move(entry))
{
}
DlgMsgProperties::~DlgMsgProperties() = default;
bool DlgMsgProperties::Create(wxWindow* parent)
{
    return wxDialog::Create(parent, wxID_ANY, "Entry Details");
}
void DlgMsgProperties::CloseNow()
{
}
void DlgMsgProperties::SelectColumn(int column)
{
    currentColumn_ = column;
}
