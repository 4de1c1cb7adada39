/*
 * Turns the fields of one log entry into what a column viewer displays: plain text, HTML pages,
 * colours and a bias-adjusted time. GetColumnText is the centre: the page, raw-text and colour
 * methods fall back on it for columns they don't treat themselves. Built texts go through Store
 * into the single buffer_, so a returned pointer holds only until the next call that writes there.
 * The fields must be filled beforehand, and source must be alive for the columns that ask it for
 * names, bias or display options.
 */
#include "vendorplugin/QORVLogEntry.h"

#include "vendorplugin/PaddedNumbers.h"
#include "vendorplugin/QORVContextField.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/VendorPages.h"
#include "vendorplugin/VendorTimeText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int64_t kTicksPerMinute = 600000000;
constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::uint64_t kTicksPerDay = 864000000000;

// Two decimal digits of a value below 100.
char* TwoDigits(std::uint32_t value, char* out)
{
    // Writes no NUL; the returned end pointer lets calls be chained.
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// The part of a path the File column shows without "Full file paths": behind the last '/',
// else behind the last '\'.
std::string_view ShortFileName(std::string_view name)
{
    // A '/' anywhere takes precedence, so "src/x\y.cpp" gives "x\y.cpp". The result is a view into
    // name, and is empty if name ends in the separator.
    std::size_t cut = name.rfind('/');
    if (cut == std::string_view::npos)
        cut = name.rfind('\\');
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

} // namespace

const char* ContextTypeText(std::uint8_t type)
{
    static const char* const kTexts[7] = {"int32(0)", "uint32(1)", "int64(2)", "uint64(3)",
                                          "void*(4)", "string(5)", "uuid(6)"};
    return type < 7 ? kTexts[type] : "Unknown";
}

int QORVLevelClass(unsigned level)
{
    // Level 0 is split off because level - 1 would wrap. Levels 1 to 20 give 1, 81 to 100 give 5,
    // and 101 gives 6, past the end of the name and colour tables.
    return level == 0 ? 0 : (level - 1) / 20 + 1;
}

const char* QORVLevelName(unsigned level)
{
    static const char* const kNames[6] = {"Always", "Error", "Warning", "Status", "Note", "Verbose"};
    const int levelClass = QORVLevelClass(level);
    return levelClass <= 5 ? kNames[levelClass] : "Level";
}

// Leaves lineOffset, wanted, source and buffer_ alone, so the entry can be refilled from the same
// source without allocating its buffer again.
void QORVLogEntry::Clear()
{
    type = 15;
    threadId = 0;
    time = 0;
    level = 0;
    encrypted = false;
    exception = false;
    line = 0;
    indent = 0;
    topicId = 0;
    sequence = 0;
    functionName.clear();
    messageRaw.clear();
    fileName.clear();
    threadName.clear();
    text.clear();
    contextValues.clear();
}

// The pointer refers into contextValues and dies when that vector is changed or cleared.
const std::string* QORVLogEntry::FindContextValue(std::uint8_t id) const
{
    for (const auto& [valueId, value] : contextValues)
        if (valueId == id)
            return &value;
    return nullptr;
}

char* QORVLogEntry::Buffer()
{
    if (buffer_.size() < kMinBuffer)
        buffer_.resize(kMinBuffer);
    return buffer_.data();
}

const char* QORVLogEntry::Store(std::string_view value, std::string_view more)
{
    char* out = Buffer();
    // One byte is held back for the NUL. In a 128-byte buffer, a value of 120 bytes leaves room
    // for 7 bytes of more.
    const std::size_t n = std::min(value.size(), buffer_.size() - 1);
    std::memcpy(out, value.data(), n);
    const std::size_t m = std::min(more.size(), buffer_.size() - 1 - n);
    if (m > 0)
        std::memcpy(out + n, more.data(), m);
    out[n + m] = '\0';
    return out;
}

const char* QORVLogEntry::GetColumnText(int column)
{
    switch (column) {
    case 0:
        return text.c_str();
    case 1: {
        char digits[24];
        // 64 bits need at most 16 hex digits, so 24 bytes suffice. Thread 0x1a4 named "main" reads
        // "1a4 main".
        std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(threadId));
        std::string value(digits);
        if (!threadName.empty())
            value.append(" ").append(threadName);
        return Store(value);
    }
    case 2: {
        // The time of day straight from the ticks: the column shows no date.
        const std::uint64_t ticks = LocalTicks(time, source->TimeZoneBias()) % kTicksPerDay;
        // For example, 37230450000 ticks are 3723 seconds and 450000 ticks left over, which gives
        // 01:02:03.045.
        const auto seconds = static_cast<std::uint32_t>(ticks / kTicksPerSecond);
        char value[48];
        char* p = TwoDigits(seconds / 3600, value);
        *p++ = ':';
        p = TwoDigits(seconds / 60 % 60, p);
        *p++ = ':';
        p = TwoDigits(seconds % 60, p);
        *p++ = '.';
        const auto milliseconds = static_cast<std::uint32_t>(ticks % kTicksPerSecond / 10000);
        *p++ = static_cast<char>('0' + milliseconds / 100);
        p = TwoDigits(milliseconds % 100, p);
        if (source->SequenceNumbers()) {
            *p++ = '_';
            p = FormatPaddedDigits(sequence, p, 4, 10);
        }
        return Store(std::string_view(value, static_cast<std::size_t>(p - value)));
    }
    case 3:
        return Store(source->GetTopicName(topicId));
    case 4: {
        const std::string_view name = source->FullFilePaths() ? std::string_view(fileName) : ShortFileName(fileName);
        if (line == 0)
            return Store(name);
        char number[16];
        number[0] = '(';
        char* end = FormatPaddedDigits(line, number + 1, 0, 10);
        *end++ = ')';
        return Store(name, std::string_view(number, static_cast<std::size_t>(end - number)));
    }
    case 5:
        // Level 45 reads "Status(45)". Store copies the temporary string before it is destroyed.
        return Store(std::string(QORVLevelName(level)) + "(" + std::to_string(level) + ")");
    case 6:
        return Store(source->GetSubsystemName(topicId));
    default:
        if (column > 6) {
            // Column 7 shows context id 1, column 8 id 2, and so on. The cast wraps from column
            // 262 on, so the range test below discards such a match.
            const std::string* value = FindContextValue(static_cast<std::uint8_t>(column - 6));
            return column - 6 < 256 && value ? value->c_str() : "";
        }
        return "";
    }
}

// page must not point into buffer_, since the resize may move the storage. The buffer never
// shrinks, so later Store calls can keep longer texts.
const char* QORVLogEntry::StorePage(std::string_view page)
{
    if (buffer_.size() < page.size() + 1)
        buffer_.resize(page.size() + 1);
    return Store(page);
}

const char* QORVLogEntry::GetColumnHtml(int column)
{
    switch (column) {
    case 1:
        return StorePage(vendor::TextPage(vendor::ThreadPageText(threadName, threadId)));
    case 2:
        // The sequence number is passed whatever SequenceNumbers() says, unlike in the text
        // column.
        return StorePage(vendor::TextPage(vendor::TimePageText(time, source->TimeZoneBias(), sequence)));
    case 4:
        return StorePage(
            vendor::SourcePage(fileName, line, source->GetSourceDirectories(), vendor::SourceFlavour::QORV));
    default:
        return StorePage(vendor::TextPage(GetColumnText(column)));
    }
}

const char* QORVLogEntry::GetColumnRawText(int column)
{
    // The File column gives the whole stored path, without line number, shortening or cutting to
    // the buffer.
    return column == 4 ? fileName.c_str() : GetColumnText(column);
}

COLORREF QORVLogEntry::GetColumnColor(int column)
{
    static constexpr COLORREF kTypeColors[16] = {0xFFC0C0, 0xFFC0C0, 0xFFFFD0, 0xC0FFFF, 0xC0C0FF, 0x80C0FF,
                                                 0xFFFFC0, 0xFFFFC0, 0x20E020, 0x0000FF, 0xC0FFC0, 0x80C0FF,
                                                 0x80C0FF, 0x80C0FF, 0x804040, 0x000000};
    static constexpr COLORREF kLevelColors[6] = {0xC0FFC0, 0xC0C0FF, 0xC0FFFF, 0xFFFFA0, 0xFFFFD0, 0xFFFFE0};
    switch (column) {
    case 0:
        return type >= 0 && type < 16 ? kTypeColors[type] : 0;
    case 5:
        // The test keeps the class at 5 or below, within kLevelColors.
        return level > 100 ? 0xFFFFFF : kLevelColors[QORVLevelClass(level)];
    case 3:
    case 6:
        // Fetching the text overwrites buffer_, so a column text obtained earlier may change under
        // its holder.
        return *GetColumnText(column) == '\0' ? 0xFFFFFF : 0;
    default:
        return 0;
    }
}

EntryTime QORVLogEntry::GetTime()
{
    // The bias is widened before multiplying so that the product is formed in 64 bits. A bias of
    // -60 adds 36000000000 ticks, one hour.
    return time - static_cast<std::uint64_t>(std::int64_t{source->TimeZoneBias()} * kTicksPerMinute);
}
