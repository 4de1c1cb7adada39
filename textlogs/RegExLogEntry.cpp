#include "textlogs/RegExLogEntry.h"

#include "textlogs/RegExLog.h"

namespace regexlog {

const char* RegExLogEntry::GetColumnText(int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < columns_.size() ? columns_[static_cast<std::size_t>(i)].c_str() : "";
}

COLORREF RegExLogEntry::GetColumnColor(int i)
{
    return source_ && i == source_->GetMessageColumn() ? source_->GetEntryTypeColor(type_) : 0;
}

EntryTime RegExLogEntry::GetTime()
{
    return source_ ? FileTimeToU64(source_->GetLastWriteTime()) : 0;
}

} // namespace regexlog
