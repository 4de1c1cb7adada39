/*
 * Answers for one entry from its stored columns, and asks the source for what entries share: the
 * message column, the type colours and the file time.
 */
#include "textlogs/RegExLogEntry.h"

#include "core/ByteScan.h"
#include "core/Escapes.h"
#include "textlogs/RegExLog.h"

#include <string_view>

namespace regexlog {

const char* RegExLogEntry::GetColumnText(int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < columns_.size() ? columns_[static_cast<std::size_t>(i)].c_str() : "";
}

const char* RegExLogEntry::GetColumnHtml(int i)
{
    const std::string_view text = GetColumnText(i);
    html_.clear();
    bytescan::ReplaceRuns<false, '&', '<', '>'>(
        text, [this](std::string_view piece) { html_ += piece; },
        [text](std::size_t at, std::size_t&) { return escapes::HtmlReplacement(text[at]); });
    // The pointer leads into html_, which the next call on this entry, for whatever column,
    // overwrites.
    return html_.c_str();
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
