/*
 * Turns one entry's stored fields into the text, page or colour of a numbered column, asking the
 * source for thread names, topics, time bias and display options. Most texts are built in the
 * entry's single buffer, so a returned pointer is good only until the next call on the same entry
 * that writes there. Pages start from the column text or the raw fields and may enlarge that
 * buffer. A clock text is kept between calls and rebuilt when the shown second changes.
 */
#include "vendorplugin/RarIviLine.h"

#include "platform/Time.h"
#include "vendorplugin/QORVLogEntry.h"
#include "vendorplugin/RarIvi.h"
#include "vendorplugin/VendorPages.h"
#include "vendorplugin/VendorTimeText.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

// source and entryNumber keep their values. The clock cache may stay too, since it depends on a
// tick value and not on which entry was read.
void RarIviLine::Clear()
{
    type = 11;
    threadId = 0;
    time = 0;
    std::fill(std::begin(context), std::end(context), 0u);
    line = 0;
    level = 0;
    indent = 0;
    topicId = 0;
    formatId = 0;
    fileName.clear();
    text.clear();
}

namespace {

constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// Exactly two digits of a value below 100.
char* PutTwo(char* out, std::uint32_t value)
{
    std::memcpy(out, kPairs + 2 * value, 2);
    return out + 2;
}

// The same as the two bytes of a number, the first in the low byte.
std::uint64_t TwoDigits(std::uint32_t value)
{
    // Words built from these pairs are copied to memory as they stand, so the low byte has to come
    // first or the characters would appear reversed.
    static_assert(std::endian::native == std::endian::little);
    std::uint16_t pair;
    std::memcpy(&pair, kPairs + 2 * value, sizeof pair);
    return pair;
}

// "hh:mm:ss" of the seconds of a day as a word, the first character in the low byte.
std::uint64_t ClockText(std::uint32_t seconds)
{
    // 45296 seconds give 12, 34 and 56: "12" fills bytes 0-1, "34" bytes 3-4 and "56" bytes 6-7,
    // with colons at bytes 2 and 5.
    return TwoDigits(seconds / 3600) | std::uint64_t{':'} << 16 | TwoDigits(seconds / 60 % 60) << 24 |
           std::uint64_t{':'} << 40 | TwoDigits(seconds % 60) << 48;
}

// Decimal digits, '0' in front up to minDigits (as printf's "%02u" and "%.03d" write them).
char* PutDecimal(char* out, std::uint32_t value, std::uint32_t minDigits)
{
    char digits[10];
    char* first = digits + sizeof digits;
    // Digits are filled from the back, two at a time: 12345 places "45", then "23", then the
    // single "1". Ten bytes hold the largest 32-bit value.
    for (; value >= 100; value /= 100) {
        first -= 2;
        std::memcpy(first, kPairs + 2 * (value % 100), 2);
    }
    if (value >= 10) {
        first -= 2;
        std::memcpy(first, kPairs + 2 * value, 2);
    } else {
        *--first = static_cast<char>('0' + value);
    }
    const auto n = static_cast<std::uint32_t>(digits + sizeof digits - first);
    for (; minDigits > n; --minDigits)
        *out++ = '0';
    std::memcpy(out, first, n);
    return out + n;
}

} // namespace

const char* RarIviLine::Store(std::string_view value, std::string_view more)
{
    // value takes space first and more gets what is left, with one byte kept for the terminator.
    // At 384 bytes, a name of 383 or more leaves no room for its line number.
    const std::size_t n = std::min(value.size(), buffer_.size() - 1);
    std::memcpy(buffer_.data(), value.data(), n);
    const std::size_t m = std::min(more.size(), buffer_.size() - 1 - n);
    // An omitted more has a null data pointer, which memcpy must not be given even for zero bytes.
    if (m != 0)
        std::memcpy(buffer_.data() + n, more.data(), m);
    buffer_[n + m] = '\0';
    return buffer_.data();
}

EntryTime RarIviLine::GetTime()
{
    // The bias is fetched on every call, so a changed bias shows at the next one; time itself
    // stays unshifted.
    return LocalTicks(time, source->TimeZoneBias());
}

const char* RarIviLine::GetColumnText(int column)
{
    switch (column) {
    case 0:
        return text.c_str();
    case 1: {
        char id[16];
        std::snprintf(id, sizeof id, "%x", threadId);
        const std::string name = source->GetThreadName(threadId, entryNumber);
        return Store(name.empty() ? std::string(id) : std::string(id) + " " + name);
    }
    case 2: {
        // The clock time as the system time of GetTime() gives it; a time beyond what that
        // can show reads as midnight.
        constexpr std::uint64_t kSecond = 10000000;
        constexpr std::uint64_t kDay = 86400 * kSecond;
        const EntryTime local = GetTime();
        const std::uint64_t shown = local < (1ull << 63) ? local : 0;
        // The subtraction is unsigned, so a time before the cached second wraps to a huge value
        // and also forces a rebuild. The initial 1 << 63 does the same for any shown time.
        if (shown - clockSecond_ >= kSecond) {
            const std::uint64_t rest = shown % kDay;
            clockSecond_ = shown - rest % kSecond;
            clockText_ = ClockText(static_cast<std::uint32_t>(rest / kSecond));
        }
        // Hours below 24 and milliseconds below 1,000: every field has its fixed width, so the
        // text is two words, stored whole ("hh:mm:ss" and ".mmm" with its closing zeros).
        const auto fraction = static_cast<std::uint32_t>(shown - clockSecond_) / (kSecond / 1000);
        // 1,234,567 ticks into the second give fraction 123, hence ".123".
        const std::uint64_t rest = '.' | std::uint64_t{'0' + fraction / 100} << 8 | TwoDigits(fraction % 100) << 16;
        // At most 17 characters, written straight into the storage (never below kBufferSize).
        char* value = buffer_.data();
        std::memcpy(value, &clockText_, sizeof clockText_);
        std::memcpy(value + 8, &rest, sizeof rest);
        char* end = value + 12;
        if (source->SequenceNumbers()) {
            // These are the last four decimal digits of the unshifted time: one ending in 4567
            // appends "_4567" over the closing zeros.
            const auto sequence = static_cast<std::uint32_t>(time % 10000);
            *end++ = '_';
            end = PutTwo(PutTwo(end, sequence / 100), sequence % 100);
            *end = '\0';
        }
        return value;
    }
    case 3: {
        const std::string topic = source->GetTopicText(topicId);
        // "net|socket" shows "socket" here and "net" in column 6. Without a bar the whole topic
        // belongs here and column 6 shows "[System]".
        const std::size_t bar = topic.find('|');
        const std::string shown = bar == std::string::npos ? topic : topic.substr(bar + 1);
        return Store(shown.empty() ? "[System]" : shown);
    }
    case 4: {
        std::string_view name = fileName;
        if (!source->FullFilePaths())
            if (const void* cut = memrchr(name.data(), '\\', name.size()))
                name.remove_prefix(static_cast<const char*>(cut) - name.data() + 1);
        char number[16];
        char* end = number;
        if (line > 0) {
            *end++ = '(';
            end = PutDecimal(end, line, 1);
            *end++ = ')';
        }
        return Store(name, {number, static_cast<std::size_t>(end - number)});
    }
    case 5:
        return Store(std::string(QORVLevelName(level)) + "(" + std::to_string(level) + ")");
    case 6: {
        const std::string topic = source->GetTopicText(topicId);
        const std::size_t bar = topic.find('|');
        return Store(bar == std::string::npos || bar == 0 ? "[System]" : topic.substr(0, bar));
    }
    default:
        if (column >= 7 && column <= 14)
            return Store(std::to_string(context[column - 7]));
        return "";
    }
}

const char* RarIviLine::StorePage(std::string_view page)
{
    // page must not point into buffer_, because resizing can move the storage. The buffer never
    // shrinks, so later texts are cut at the larger size.
    if (buffer_.size() < page.size() + 1)
        buffer_.resize(page.size() + 1);
    return Store(page);
}

const char* RarIviLine::GetColumnHtml(int column)
{
    switch (column) {
    case 0:
    case 3:
    case 5:
    case 6:
        return StorePage(vendor::TextPage(GetColumnText(column)));
    case 1:
        return StorePage(vendor::TextPage(vendor::ThreadPageText(GetColumnText(1), threadId)));
    case 2:
        return StorePage(vendor::TextPage(vendor::TimePageText(time, source->TimeZoneBias(), time % 10000)));
    case 4:
        // The page gets the full stored name, whatever FullFilePaths() says.
        return StorePage(
            vendor::SourcePage(fileName, line, source->GetSourceDirectories(), vendor::SourceFlavour::RarIvi));
    default:
        // Columns outside 7 to 14 give a page for 0, whereas their plain text is empty.
        return StorePage(
            vendor::TextPage(vendor::NumberPageText(column >= 7 && column <= 14 ? context[column - 7] : 0)));
    }
}

const char* RarIviLine::GetColumnRawText(int column)
{
    // Column 4 comes back uncut, without the line number and without touching the buffer.
    return column == 4 ? fileName.c_str() : GetColumnText(column);
}

COLORREF RarIviLine::GetColumnColor(int column)
{
    static constexpr COLORREF kTypeColors[26] = {0xFFC0C0, 0xFFC0C0, 0x80C0FF, 0x80C0FF, 0xFFFFC0, 0xFFFFC0, 0xFFFFD0,
                                                 0xC0FFFF, 0xC0C0FF, 0xFFC0FF, 0xC0FFC0, 0x000000, 0x80C0FF, 0x20E020,
                                                 0x0000FF, 0x80C0C0, 0xFFC080, 0xFFC080, 0xFFC080, 0xFFC080, 0xFFC080,
                                                 0xFFC080, 0xFFC080, 0xFFC080, 0xFFC080, 0x804040};
    static constexpr COLORREF kLevelColors[6] = {0xC0FFC0, 0xC0C0FF, 0xC0FFFF, 0xFFFFA0, 0xFFFFD0, 0xFFFFE0};
    switch (column) {
    case 0:
        return type >= 0 && type < 26 ? kTypeColors[type] : 0;
    case 5: {
        const int levelClass = QORVLevelClass(level);
        return levelClass <= 5 ? kLevelColors[levelClass] : 0xFFFFFF;
    }
    case 3:
    case 6: {
        // Asking for this colour rewrites the buffer, so a text pointer obtained earlier from this
        // entry no longer holds its old content.
        const char* shown = GetColumnText(column);
        return *shown == '\0' || std::strcmp(shown, "[System]") == 0 ? 0xFFFFFF : 0;
    }
    default:
        return 0;
    }
}
