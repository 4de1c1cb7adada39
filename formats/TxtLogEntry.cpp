/*
 * Serves a line's text, time and index as strings; time and index share one buffer, so asking for
 * either overwrites the other.
 */
#include "formats/TxtLogEntry.h"

#include "formats/TxtLog.h"
#include "platform/Time.h"

#include <cstdio>

const char* TxtLogEntry::GetColumnText(int i)
{
    switch (i) {
    case 0:
        return text_.c_str();
    case 1: {
        SYSTEMTIME st;
        if (!FileTimeToSystemTime(U64ToFileTime(GetTime()), st))
            st = SYSTEMTIME{};
        // Cut to eight characters plus milliseconds, as in 14:05:09.007.
        std::snprintf(buffer_, sizeof buffer_, "%.8s.%.03d", FormatTime24(st).c_str(),
                      static_cast<int>(st.wMilliseconds % 1000));
        return buffer_;
    }
    case 2:
        std::snprintf(buffer_, sizeof buffer_, "%u", index_);
        return buffer_;
    default:
        return "";
    }
}

EntryTime TxtLogEntry::GetTime()
{
    // Lines share the file's last write time, 0 without a source.
    TxtLog* source = TxtLog::Current();
    return source ? FileTimeToU64(source->GetLastWriteTime()) : 0;
}
