/*
 * Presents one raw event record as column texts, colours, a shown time and HTML pages. A source
 * fills the record buffer and marks it as held; until then the getters answer with empty or
 * neutral values. Column getters decode the record through a view and store their result in text_,
 * so a returned pointer lasts until the next text is made. Message and category texts come from
 * the lookup handed in with the context, and dates and times all pass through ShownTicks, which
 * applies the source's offset.
 */
#include "formats/EventRecordEntry.h"

#include "core/TextConversion.h"
#include "formats/EntryPageHook.h"
#include "formats/EventMessageFiles.h"
#include "formats/EventTimeZone.h"
#include "formats/HexDump.h"
#include "platform/Sid.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace eventlog {

namespace {

struct Column {
    const char* name;
    int width;
};
constexpr Column kColumns[kColumnCount] = {
    {"Message", 450}, {"Date", 78},     {"Time", 64}, {"Source", 215}, {"Category", 80},
    {"Event ID", 82}, {"Computer", 81}, {"User", 80}, {"Data", 64},
};
// Maps display position to column number: position 0 shows column 1 (Date) and position 2 shows
// column 0 (Message). Each column must appear exactly once.
constexpr int kOrder[kColumnCount] = {1, 2, 0, 3, 4, 5, 7, 6, 8};

// The tag goes in front of the message text and includes its trailing space. Colours are COLORREF
// values, with red in the lowest byte: 0xC0C0FF is a light red, not a light blue.
struct EntryType {
    const char* name;
    const char* tag;
    COLORREF colour;
};
constexpr EntryType kTypes[kEntryTypeCount] = {
    {"Success", "[Success] ", 0xC0FFC0},
    {"Error", "[Error] ", 0xC0C0FF},
    {"Warning", "[Warning] ", 0xC0FFFF},
    {"Information", "[Info] ", 0xFFEBE1},
    {"Audit Success", "[Audit Success] ", 0xC0FFC0},
    {"Audit Failure", "[Audit Failure] ", 0xC0C0FF},
    {"Unknown", "[Unknown] ", 0xFFFFFF},
};

} // namespace

const char* ColumnName(int i)
{
    return i >= 0 && i < kColumnCount ? kColumns[i].name : "";
}

int ColumnWidth(int i)
{
    return i >= 0 && i < kColumnCount ? kColumns[i].width : 0;
}

int ColumnOrder(int i)
{
    // A position outside the table is returned unchanged.
    return i >= 0 && i < kColumnCount ? kOrder[i] : i;
}

const char* EntryTypeName(int t)
{
    return t >= 0 && t < kEntryTypeCount ? kTypes[t].name : "";
}

// Turns the record's flag-like values 1, 2, 4, 8 and 16 into consecutive indexes into kTypes. Any
// unlisted value, 3 for instance, becomes 6, "Unknown", so the result is a valid index.
int EntryTypeOf(WORD eventType)
{
    switch (eventType) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    case 8:
        return 4;
    case 16:
        return 5;
    default:
        return 6;
    }
}

} // namespace eventlog

namespace {

// Texts start with this much room. A lookup that does not fit is repeated once with the large
// room, which the entry then keeps.
constexpr std::size_t kInitialTextRoom = 256;
constexpr std::size_t kLargeTextRoom = 65536;
// The user column keeps at most this many characters of a SID's text form.
constexpr std::size_t kMaxSidText = 255;
// FILETIME ticks are 100 nanoseconds long, so a second has ten million of them.
constexpr std::uint64_t kTicksPerSecond = 10000000ull;
constexpr std::int64_t kTicksPerMinute = 600000000ll;

SYSTEMTIME ToSystemTime(std::uint64_t ticks)
{
    SYSTEMTIME st;
    // A time that cannot be converted gives an all-zero SYSTEMTIME instead of leftover values.
    if (!FileTimeToSystemTime(U64ToFileTime(ticks), st))
        st = SYSTEMTIME{};
    return st;
}

} // namespace

EventRecordEntry::EventRecordEntry(const EventEntryContext& context, std::size_t recordCapacity)
    : context_(context), text_(kInitialTextRoom, '\0')
{
    record_.reserve(recordCapacity);
}

void EventRecordEntry::Clear()
{
    record_.clear();
    hasRecord_ = false;
}

// Copies the text into text_, which grows when needed and never shrinks here. The text passed in
// must not point into text_, because the resize could free it before the copy.
const char* EventRecordEntry::Put(std::string_view text)
{
    if (text_.size() < text.size() + 1)
        text_.resize(text.size() + 1);
    if (!text.empty())
        std::memcpy(text_.data(), text.data(), text.size());
    text_[text.size()] = '\0';
    return text_.data();
}

const char* EventRecordEntry::LookupText(int kind, unsigned id, std::string_view tag)
{
    const EventRecordView record = View();
    EventMessageFiles& files = context_.messageFiles();
    // Takes text_.data() anew on every call, since the resize between the two tries can move the
    // buffer. With the tag "[Error] " and 256 bytes of room, the lookup gets the remaining 248.
    auto lookup = [&] {
        if (!tag.empty())
            std::memcpy(text_.data(), tag.data(), tag.size());
        return files.GetMessageText(record, kind, id, text_.data() + tag.size(),
                                    static_cast<unsigned>(text_.size() - tag.size()));
    };
    if (text_.size() < tag.size() + 1)
        text_.resize(kInitialTextRoom);
    if (!lookup()) {
        // Once more with room enough for any message; what it writes is taken.
        text_.resize(std::max(text_.size(), kLargeTextRoom));
        lookup();
    }
    return text_.data();
}

std::uint64_t EventRecordEntry::ShownTicks()
{
    // 1970-01-01 in FILETIME ticks, which count from 1601. TimeGenerated is in seconds since 1970,
    // so it is scaled to ticks and added to this base.
    constexpr std::int64_t k1970 = 116444736000000000ll;
    std::int64_t ticks = k1970;
    if (hasRecord_) {
        ticks += static_cast<std::int64_t>(View().Fixed().TimeGenerated) * static_cast<std::int64_t>(kTicksPerSecond);
        ticks = std::max<std::int64_t>(ticks, 0);
        const int offset = context_.offsetMinutes ? context_.offsetMinutes() : 0;
        // The offset is subtracted, as with a Windows time-zone bias: with an offset of 300
        // minutes, an event generated at 12:00 is shown at 07:00.
        ticks -= static_cast<std::int64_t>(offset) * kTicksPerMinute;
        // A large offset could take the value below zero, which the unsigned cast would turn into
        // a huge time.
        ticks = std::max<std::int64_t>(ticks, 0);
    }
    return static_cast<std::uint64_t>(ticks);
}

bool EventRecordEntry::GetSystemTime(SYSTEMTIME& systemTime)
{
    systemTime = ToSystemTime(ShownTicks());
    return true;
}

EntryTime EventRecordEntry::GetTime()
{
    return ShownTicks();
}

int EventRecordEntry::GetEntryType()
{
    return hasRecord_ ? eventlog::EntryTypeOf(View().Fixed().EventType) : 0;
}

// Column 0 takes the colour of the entry type. Columns 4, 7 and 8 answer white when the record has
// no category, user SID or data, and 0 otherwise.
COLORREF EventRecordEntry::GetColumnColor(int i)
{
    if (!hasRecord_)
        return 0;
    const EventRecordView record = View();
    switch (i) {
    case 0:
        return eventlog::kTypes[eventlog::EntryTypeOf(record.Fixed().EventType)].colour;
    case 4:
        return record.Fixed().EventCategory == 0 ? 0xFFFFFF : 0;
    case 7:
        return record.Fixed().UserSidLength == 0 ? 0xFFFFFF : 0;
    case 8:
        return record.Fixed().DataLength == 0 ? 0xFFFFFF : 0;
    default:
        return 0;
    }
}

std::string EventRecordEntry::UserText(const EventRecordView& record)
{
    // Two kinds of absence are kept apart: an empty SID means the record names no user, while no
    // value at all means the SID could not be had from the record.
    const auto sid = record.UserSid();
    if (sid && sid->empty())
        return "N/A";
    if (!sid)
        return "[Not Found]";
    std::string name, domain;
    DWORD error = 0;
    if (LookupAccountSid(*sid, name, domain, error))
        return name;
    // A SID that belongs to no known account, such as that of a deleted user, is shown in its
    // string form; other lookup errors get a marker with the system's text.
    if (error == sid_error::NoneMapped) {
        std::string text;
        if (!ConvertSidToStringSid(*sid, text))
            return "[Not Found]";
        if (text.size() > kMaxSidText)
            text.resize(kMaxSidText);
        return text;
    }
    return SystemErrorMarker("[NOT FOUND: ", error);
}

std::string EventRecordEntry::DataText(const EventRecordView& record)
{
    const auto data = record.Data();
    if (!data)
        return "[BAD DATA]";
    if (data->empty())
        return "N/A";
    if (data->size() <= 4) {
        std::uint32_t value = 0;
        // Reads up to four bytes as a little-endian number by going from the last byte to the
        // first: 12 34 becomes 0x3412. Five bytes or more are summed up by their length.
        for (std::size_t k = data->size(); k-- > 0;)
            value = (value << 8) | (*data)[k];
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%x", value);
        return buffer;
    }
    return "[" + std::to_string(data->size()) + " byte BLOB]";
}

const char* EventRecordEntry::GetColumnText(int i)
{
    if (!hasRecord_)
        return Put("");
    const EventRecordView record = View();
    const EVENTLOGRECORD& fixed = record.Fixed();
    switch (i) {
    case 0:
        // The whole 32-bit EventID goes to the lookup, whereas column 5 shows just its low 16
        // bits: 0x80000007 is displayed as 7.
        return LookupText(EventMessageFiles::MessageKind, fixed.EventID,
                          eventlog::kTypes[eventlog::EntryTypeOf(fixed.EventType)].tag);
    case 1: {
        SYSTEMTIME st;
        GetSystemTime(st);
        return Put(FormatShortDate(st));
    }
    case 2: {
        SYSTEMTIME st;
        GetSystemTime(st);
        return Put(FormatTime24(st));
    }
    case 3:
        return Put(Utf16ToUtf8(record.SourceName()));
    case 4:
        return LookupText(EventMessageFiles::CategoryKind, fixed.EventCategory, {});
    case 5:
        return Put(std::to_string(fixed.EventID & 0xFFFF));
    case 6:
        return Put(Utf16ToUtf8(record.ComputerName()));
    case 7:
        return Put(UserText(record));
    case 8:
        return Put(DataText(record));
    default:
        return Put("");
    }
}

const char* EventRecordEntry::GetColumnHtml(int i)
{
    if (!hasRecord_)
        return Put("");
    std::string text;
    switch (i) {
    case 1: {
        SYSTEMTIME st;
        GetSystemTime(st);
        text = FormatDatePicture(st, "dddd',' MMMM dd',' yyyy");
        break;
    }
    case 2: {
        SYSTEMTIME st;
        GetSystemTime(st);
        text = FormatTime24(st) + " UTC";
        // The time above is already shifted by this offset, so a non-zero offset is added to the
        // "UTC" label to tell the reader which zone is meant.
        const int offset = context_.offsetMinutes ? context_.offsetMinutes() : 0;
        if (offset != 0)
            text += EventTimeZone::InvertedHoursText(offset);
        break;
    }
    case 8: {
        const auto data = View().Data();
        if (!data) {
            text = "[BAD DATA]";
            break;
        }
        // The HTML page dumps every data byte, where the column text gives just a number or a
        // length.
        std::ostringstream dump;
        FormatHexDump(dump, data->data(), data->data() + data->size());
        text = dump.str();
        break;
    }
    default:
        // Copied into a string first, because the pointer leads into text_, which the final Put
        // overwrites with the finished page.
        text = GetColumnText(i);
        break;
    }
    std::ostringstream page;
    FormatHtmlPage(text, page);
    return Put(page.str());
}
