/*
 * Holds one row that the log's ReadEntry clears and fills in place; the getters answer from it,
 * asking the source which column is the message or time.
 */
#include "textlogs/FieldLogEntry.h"

#include "platform/Time.h"
#include "textlogs/FieldLog.h"

void FieldLogEntry::Clear()
{
    time_ = SYSTEMTIME{};
    time_.wYear = 1970;
    time_.wMonth = 1;
    time_.wDay = 1;
    // Thursday, counting from Sunday as 0.
    time_.wDayOfWeek = 4;
    columns_.clear();
}

const char* FieldLogEntry::GetColumnText(int i)
{
    // The pointer lasts only until the columns are cleared or parsed again.
    return i >= 0 && static_cast<std::size_t>(i) < columns_.size() ? columns_[static_cast<std::size_t>(i)].c_str()
                                                                   : "[BAD DATA]";
}

COLORREF FieldLogEntry::GetColumnColor(int i)
{
    return source_ && i == source_->GetMessageColumn() ? 0xFFFFFF : 0;
}

EntryTime FieldLogEntry::GetTime()
{
    if (!source_)
        return 0;
    if (source_->GetTimeColumn() < 0)
        return FileTimeToU64(source_->GetCreationTime());
    FILETIME time;
    // A time that does not convert gives 0, as a missing source does.
    return SystemTimeToFileTime(time_, time) ? FileTimeToU64(time) : 0;
}
