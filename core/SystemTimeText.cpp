#include "core/SystemTimeText.h"

#include "core/Formatting.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const char* const kShortWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// What the parser accepts for full month names: older texts spell March "Mars". The longer
// name comes first, so that "March" is not taken as "Mars" followed by "ch".
struct MonthName {
    const char* name;
    WORD month;
};
const MonthName kParsedMonths[] = {{"January", 1},  {"February", 2},  {"March", 3},    {"Mars", 3},   {"April", 4},
                                   {"May", 5},      {"June", 6},      {"July", 7},     {"August", 8}, {"September", 9},
                                   {"October", 10}, {"November", 11}, {"December", 12}};

constexpr std::size_t kDumpLimit = 48;

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether text starts with name, ignoring case; text may be shorter (its NUL then differs).
bool StartsWithNoCase(const char* text, const char* name)
{
    for (; *name; ++name, ++text)
        if (LowerAscii(*text) != LowerAscii(*name))
            return false;
    return true;
}

[[noreturn]] void Fail(const std::string& message, const char* at)
{
    const std::size_t n = strnlen(at, kDumpLimit);
    std::ostringstream dump;
    WriteHexDump(dump, at, at + n);
    throw strsystime_error(message, dump.str());
}

// A decimal number as the C library reads a long: leading white space and a sign accepted,
// ending at the first non-digit, saturating at LONG_MAX or LONG_MIN. False when no digit
// follows. Numbers come from log text: arithmetic on them must not overflow.
bool ReadNumber(const char*& cursor, long& value)
{
    const char* p = cursor;
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    // The magnitude, up to that of LONG_MIN.
    constexpr unsigned long limit = static_cast<unsigned long>(LONG_MAX) + 1;
    unsigned long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const auto digit = static_cast<unsigned long>(*p - '0');
        v = v <= (limit - digit) / 10 ? v * 10 + digit : limit;
    }
    if (negative)
        value = v == limit ? LONG_MIN : -static_cast<long>(v);
    else
        value = v == limit ? LONG_MAX : static_cast<long>(v);
    cursor = p;
    return true;
}

long Number(const char*& cursor, const char* failure)
{
    long value = 0;
    if (!ReadNumber(cursor, value))
        Fail(failure, cursor);
    return value;
}

// Stored truncated to the 16-bit field, as the structure holds it. Sums and products are
// taken after the truncation, which keeps the same low 16 bits and cannot overflow.
WORD Word(long value)
{
    return static_cast<WORD>(static_cast<unsigned long>(value));
}

// Index of the first name of the table that the text starts with, ignoring case; -1 for none.
template <std::size_t N>
int MatchName(const char*& cursor, const char* const (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (StartsWithNoCase(cursor, names[i])) {
            cursor += std::strlen(names[i]);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Weekday (Sunday 0) of 1 January of a year of the Gregorian calendar.
int WeekdayOfFirstJanuary(int year)
{
    const std::int64_t y = static_cast<std::int64_t>(year) - 1;
    const std::int64_t floorDiv4 = y >= 0 ? y / 4 : (y - 3) / 4;
    const std::int64_t floorDiv100 = y >= 0 ? y / 100 : (y - 99) / 100;
    const std::int64_t floorDiv400 = y >= 0 ? y / 400 : (y - 399) / 400;
    const std::int64_t d = y + floorDiv4 - floorDiv100 + floorDiv400 + 1;
    return static_cast<int>(((d % 7) + 7) % 7);
}

// The week rule: a week number that places the day before 1 January moves the day of week to
// 1 January's. mondayFirst counts both weekdays from Monday.
void ApplyWeek(long week, bool mondayFirst, SYSTEMTIME& time)
{
    const int firstSunday0 = WeekdayOfFirstJanuary(time.wYear);
    const int j = mondayFirst ? (firstSunday0 + 6) % 7 : firstSunday0;
    const int d = mondayFirst ? (time.wDayOfWeek + 6) % 7 : time.wDayOfWeek;
    // d - j lies within a 16-bit range: a week beyond +-100000 decides alike, and the product
    // cannot overflow.
    if (std::clamp<long>(week, -100000, 100000) * 7 + d - j < 0)
        time.wDayOfWeek = static_cast<WORD>(firstSunday0);
}

void AppendNumber(std::string& out, unsigned value, int width)
{
    char digits[16];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

// The digits of a fraction of a second: the first three are milliseconds, missing ones count
// as zeros, further ones are passed over.
WORD ReadMilliseconds(const char*& cursor)
{
    unsigned ms = 0;
    int digits = 0;
    for (; *cursor >= '0' && *cursor <= '9'; ++cursor, ++digits)
        if (digits < 3)
            ms = ms * 10 + static_cast<unsigned>(*cursor - '0');
    for (; digits < 3; ++digits)
        ms *= 10;
    return static_cast<WORD>(ms);
}

using Step = SystemTimePicture::Step;

// The steps of a picture of numbers and literal characters, given to add one by one; false for
// any other picture, or when add refuses a step.
template <class Add>
bool CompileNumericPicture(const char* format, Add add)
{
    for (const char* f = format; *f; ++f) {
        Step step{Step::Literal, *f, nullptr};
        if (*f == '%' && f[1] != 0) {
            switch (*++f) {
            case 'Y':
                step = {Step::Number, 0, &SYSTEMTIME::wYear};
                break;
            case 'm':
                step = {Step::Number, 0, &SYSTEMTIME::wMonth};
                break;
            case 'd':
                step = {Step::Number, 0, &SYSTEMTIME::wDay};
                break;
            case 'H':
                step = {Step::Number, 0, &SYSTEMTIME::wHour};
                break;
            case 'M':
                step = {Step::Number, 0, &SYSTEMTIME::wMinute};
                break;
            case 'S':
                step = {Step::Number, 0, &SYSTEMTIME::wSecond};
                break;
            case 'O':
                if (f[1] != 'S')
                    return false;
                ++f;
                step = {Step::Seconds, 0, &SYSTEMTIME::wSecond};
                break;
            default:
                return false;
            }
        }
        if (!add(step))
            return false;
    }
    return true;
}

// Up to nine digits, which fit a long and need no saturation; false for anything else.
bool ReadDigits(const char*& cursor, WORD& field)
{
    if (*cursor < '0' || *cursor > '9')
        return false;
    unsigned v = 0;
    for (int n = 0; *cursor >= '0' && *cursor <= '9'; ++cursor, ++n) {
        if (n == 9)
            return false;
        v = v * 10 + static_cast<unsigned>(*cursor - '0');
    }
    field = static_cast<WORD>(v);
    return true;
}

// One step: the text after it, or null. Reads the text in order and looks at no character
// after the one that ends the step.
const char* RunStep(const Step& step, const char* cursor, SYSTEMTIME& t)
{
    if (step.kind == Step::Literal) {
        if (*cursor != step.literal || *cursor == 0)
            return nullptr;
        return cursor + 1;
    }
    if (!ReadDigits(cursor, t.*step.field))
        return nullptr;
    if (step.kind == Step::Seconds && *cursor == '.') {
        ++cursor;
        if (*cursor < '0' || *cursor > '9')
            return nullptr;
        t.wMilliseconds = ReadMilliseconds(cursor);
    }
    return cursor;
}

// Numeric pictures read as plain digits into a copy kept only when the whole picture matched.
// Anything else (white space or a sign before a number, a long number, a mismatch) answers
// null, and the general reader then reads the text from the start with the same result.
const char* RunNumericPicture(const Step* step, const Step* end, const char* text, SYSTEMTIME& time)
{
    SYSTEMTIME t = time;
    const char* cursor = text;
    for (; step != end; ++step)
        if (!(cursor = RunStep(*step, cursor, t)))
            return nullptr;
    time = t;
    return cursor;
}

std::atomic<std::uint64_t> pictureCount{0};

// Whether text reads like the remembered one: the same bytes, except that any digit may stand
// where a number step read a digit, and a character that is neither a digit nor '.' after it.
// Such a text is read by the same steps over the same spans, so it has the same length.
bool SameShape(const char* text, const SystemTimePicture::Memo& memo)
{
    const std::size_t used = memo.length - 1;
    const char after = text[used];
    if ((after >= '0' && after <= '9') || after == '.')
        return false;
    std::uint64_t same = 0, digits = 0;
#ifdef __SSE2__
    static_assert(SystemTimePicture::Memo::kMaxText == 64);
    const __m128i zeroDigit = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    // Only the blocks that hold the text read (a date is mostly shorter than 32 bytes).
    for (std::size_t k = 0; k < (used + 15) / 16; ++k) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(memo.text + 16 * k));
        const __m128i value = _mm_sub_epi8(a, zeroDigit);
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(value, nine), value);
        same |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))} << (16 * k);
        digits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(digit))} << (16 * k);
    }
#else
    for (std::size_t i = 0; i < used; ++i) {
        same |= std::uint64_t{text[i] == memo.text[i]} << i;
        digits |= std::uint64_t{text[i] >= '0' && text[i] <= '9'} << i;
    }
#endif
    const std::uint64_t read = used == 0 ? 0 : ~std::uint64_t{0} >> (64 - used);
    return ((same | (digits & memo.digits)) & read) == read;
}

} // namespace

const char* ParseSystemTime(const char* text, const char* format, SYSTEMTIME& time)
{
    if (!text || !format)
        return nullptr;
    Step steps[32];
    std::size_t n = 0;
    const bool numeric = CompileNumericPicture(format, [&](const Step& step) {
        if (n == std::size(steps))
            return false;
        steps[n++] = step;
        return true;
    });
    if (numeric)
        if (const char* end = RunNumericPicture(steps, steps + n, text, time))
            return end;
    return ParseSystemTimeGeneral(text, format, time);
}

SystemTimePicture::SystemTimePicture(std::string format) : format_(std::move(format)), id_(++pictureCount)
{
    numeric_ = CompileNumericPicture(format_.c_str(), [this](const Step& step) {
        steps_.push_back(step);
        return true;
    });
}

const char* SystemTimePicture::Parse(const char* text, SYSTEMTIME& time) const
{
    if (!text)
        return nullptr;
    if (numeric_)
        if (const char* end = RunNumericPicture(steps_.data(), steps_.data() + steps_.size(), text, time))
            return end;
    return ParseSystemTimeGeneral(text, format_.c_str(), time);
}

const char* SystemTimePicture::MeasureLike(const char* text, const Memo& memo) const
{
    return text && memo.picture == id_ && SameShape(text, memo) ? text + (memo.length - 1) : nullptr;
}

const char* SystemTimePicture::Measure(const char* text, Memo& memo) const
{
    // Most dates of a log differ from the one before in their digits only.
    if (const char* end = MeasureLike(text, memo))
        return end;
    return MeasureAfresh(text, memo);
}

const char* SystemTimePicture::MeasureAfresh(const char* text, Memo& memo) const
{
    if (!numeric_ || steps_.size() > Memo::kMaxSteps || !text)
        return nullptr;
    // Steps that looked only at characters before the first difference went the same way.
    std::size_t step = 0;
    std::size_t same = 0;
    if (memo.picture == id_) {
        // Eight bytes at a time: the first differing byte is the lowest set one of the xor.
        for (;;) {
            std::uint64_t a, b;
            std::memcpy(&a, text + same, 8);
            std::memcpy(&b, memo.text + same, 8);
            if (a != b) {
                const int bits =
                    std::endian::native == std::endian::little ? std::countr_zero(a ^ b) : std::countl_zero(a ^ b);
                same += static_cast<std::size_t>(bits) / 8;
                break;
            }
            same += 8;
            if (same >= memo.length)
                break;
        }
        same = std::min(same, memo.length);
        if (same == memo.length)
            return text + memo.starts[steps_.size()];
        while (memo.starts[step + 1] < same)
            ++step;
    }
    memo.picture = 0;
    SYSTEMTIME scratch{};
    const char* cursor = text + (step ? memo.starts[step] : 0);
    // The digits of the steps read again are marked afresh.
    const auto from = static_cast<std::size_t>(cursor - text);
    std::uint64_t digits = from == 0 ? 0 : memo.digits & (~std::uint64_t{0} >> (64 - from));
    for (; step < steps_.size(); ++step) {
        memo.starts[step] = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(cursor - text, UINT8_MAX));
        const char* begin = cursor;
        cursor = RunStep(steps_[step], cursor, scratch);
        if (!cursor)
            return nullptr;
        if (steps_[step].kind != Step::Literal)
            for (const char* p = begin; p < cursor && p < text + Memo::kMaxText; ++p)
                if (*p >= '0' && *p <= '9')
                    digits |= std::uint64_t{1} << (p - text);
    }
    const auto used = static_cast<std::size_t>(cursor - text);
    if (used >= Memo::kMaxText)
        return cursor; // too long to remember
    memo.starts[step] = static_cast<std::uint8_t>(used);
    memo.length = used + 1;
    memo.digits = digits;
    std::memcpy(memo.text + same, text + same, memo.length - same);
    memo.picture = id_;
    return cursor;
}

const char* ParseSystemTimeGeneral(const char* text, const char* format, SYSTEMTIME& time)
{
    if (!text || !format)
        return nullptr;
    const char* cursor = text;
    for (const char* f = format; *f; ++f) {
        if (*f != '%' || f[1] == 0) {
            if (*cursor != *f || *cursor == 0)
                Fail(std::string("Can't match literal character '") + *f + "' with next buffer character.", cursor);
            ++cursor;
            continue;
        }
        switch (*++f) {
        case '%':
            if (*cursor != '%')
                Fail("can't match literal % character", cursor);
            ++cursor;
            break;
        case '?':
            // Any one character; at the end of the text there is none to take.
            if (*cursor)
                ++cursor;
            break;
        case 'a': {
            const int i = MatchName(cursor, kShortWeekdays);
            if (i < 0)
                Fail("expected abbreviated weekday name", cursor);
            time.wDayOfWeek = static_cast<WORD>(i);
            break;
        }
        case 'A': {
            const int i = MatchName(cursor, kWeekdays);
            if (i < 0)
                Fail("expected full weekday name", cursor);
            time.wDayOfWeek = static_cast<WORD>(i);
            break;
        }
        case 'b': {
            const int i = MatchName(cursor, kShortMonths);
            if (i < 0)
                Fail("expected abbreviated month name", cursor);
            time.wMonth = static_cast<WORD>(i + 1);
            break;
        }
        case 'B': {
            bool found = false;
            for (const MonthName& m : kParsedMonths) {
                if (StartsWithNoCase(cursor, m.name)) {
                    cursor += std::strlen(m.name);
                    time.wMonth = m.month;
                    found = true;
                    break;
                }
            }
            if (!found)
                Fail("expected full month name", cursor);
            break;
        }
        case 'c':
            Fail("expects date and time representation appropriate for locale (NOT SUPPORTED)", cursor);
        case 'C':
            time.wYear = static_cast<WORD>(Word(Number(cursor, "expected century as decimal number (01 - 99")) * 100);
            break;
        case 'd':
            time.wDay = Word(Number(cursor, "expected day of month as decimal number (01 - 31"));
            break;
        case 'F': {
            const long year = Number(cursor, "expected numeric year in ISO style date (%F equivalent to %Y-%m-%d)");
            time.wYear = Word(year);
            if (*cursor != '-')
                Fail("expected separator in ISO style date (%F equivalent to %Y-%m-%d)", cursor);
            ++cursor;
            time.wMonth = Word(Number(cursor, "expected numeric month in ISO style date (%F equivalent to %Y-%m-%d)"));
            if (*cursor != '-')
                Fail("expected separator in ISO style date (%F equivalent to %Y-%m-%d)", cursor);
            ++cursor;
            time.wDay = Word(Number(cursor, "expected numeric day in ISO style date (%F equivalent to %Y-%m-%d)"));
            break;
        }
        case 'H':
            time.wHour = Word(Number(cursor, "expected numeric hour in 24-hour format (00 - 23)"));
            break;
        case 'I': {
            const long hour = Number(cursor, "expected numeric hour in 12-hour format (01 - 12)");
            time.wHour = hour == 12 ? 0 : Word(hour);
            break;
        }
        case 'j':
            Number(cursor, "expected numeric day of year as decimal number (001 - 366)");
            break;
        case 'm':
            time.wMonth = Word(Number(cursor, "expected numeric month as decimal number (01 - 12)"));
            break;
        case 'M':
            time.wMinute = Word(Number(cursor, "expected numeric minute as decimal number (00 - 59)"));
            break;
        case 'O':
            if (f[1] == 'S') {
                ++f;
                time.wSecond = Word(Number(cursor, "expected numeric optional second format"));
                if (*cursor == '.') {
                    ++cursor;
                    if (*cursor < '0' || *cursor > '9')
                        Fail("expected numeric optional second format with fraction (00.000 - 59.999)", cursor);
                    time.wMilliseconds = ReadMilliseconds(cursor);
                }
            } else if (f[1] != 0) {
                ++f; // another letter after O is skipped
            }
            break;
        case 'p':
            if (StartsWithNoCase(cursor, "am")) {
                cursor += 2;
            } else if (StartsWithNoCase(cursor, "pm")) {
                cursor += 2;
                time.wHour = static_cast<WORD>(time.wHour + 12);
            } else {
                Fail("expected am/pm indicator for 12-hour clock", cursor);
            }
            break;
        case 'S':
            time.wSecond = Word(Number(cursor, "expected numeric second as decimal number (00 - 59)"));
            break;
        case 'T':
            time.wHour = Word(Number(cursor, "expected numeric time format equivalent to %H:%M:%S"));
            if (*cursor != ':')
                return nullptr;
            ++cursor;
            time.wMinute = Word(Number(cursor, "expected numeric minute"));
            if (*cursor != ':')
                return nullptr;
            ++cursor;
            time.wSecond = Word(Number(cursor, "expected numeric second"));
            break;
        case 'u':
            time.wDayOfWeek = static_cast<WORD>(
                Word(Number(cursor, "expected numeric weekday as decimal number (1 - 7; Sunday is 1)")) - 1);
            break;
        case 'U':
            ApplyWeek(Number(cursor, "expected numeric week of year as decimal number, with Sunday as first day of "
                                     "week (00 - 53)"),
                      false, time);
            break;
        case 'w':
            time.wDayOfWeek = Word(Number(cursor, "expected numeric weekday as decimal number (0 - 6; Sunday is 0)"));
            break;
        case 'W':
            ApplyWeek(Number(cursor, "expected numeric week of year, with Monday as first day of week(00 - 53)"), true,
                      time);
            break;
        case 'y': {
            const long year = Number(cursor, "expected numeric year without century");
            time.wYear = Word(year < 70 ? year + 2000 : year < 100 ? year + 1900 : year);
            break;
        }
        case 'Y':
            time.wYear = Word(Number(cursor, "expected numeric year with century"));
            break;
        case 'z':
            Number(cursor, "expected numeric ISO 8601 standard time zone (example +500)");
            break;
        default:
            return nullptr;
        }
    }
    return cursor;
}

void FormatSystemTime(std::string& out, const char* format, const SYSTEMTIME& time)
{
    if (!format)
        return;
    for (const char* f = format; *f; ++f) {
        if (*f != '%' || f[1] == 0) {
            out += *f;
            continue;
        }
        switch (*++f) {
        case '%':
            out += '%';
            break;
        case 'a':
            out += time.wDayOfWeek < 7 ? kShortWeekdays[time.wDayOfWeek] : "??";
            break;
        case 'A':
            out += time.wDayOfWeek < 7 ? kWeekdays[time.wDayOfWeek] : "??";
            break;
        case 'b':
            out += time.wMonth >= 1 && time.wMonth <= 12 ? kShortMonths[time.wMonth - 1] : "??";
            break;
        case 'B':
            out += time.wMonth >= 1 && time.wMonth <= 12 ? kMonths[time.wMonth - 1] : "??";
            break;
        case 'c':
            break;
        case 'C':
            AppendNumber(out, time.wYear / 100u, 2);
            break;
        case 'd':
            AppendNumber(out, time.wDay, 2);
            break;
        case 'F':
            AppendNumber(out, time.wYear, 2);
            out += '-';
            AppendNumber(out, time.wMonth, 2);
            out += '-';
            AppendNumber(out, time.wDay, 2);
            break;
        case 'H':
            AppendNumber(out, time.wHour, 2);
            break;
        case 'I': {
            const unsigned hour = time.wHour % 12u;
            AppendNumber(out, hour == 0 ? 12u : hour, 2);
            break;
        }
        case 'm':
            AppendNumber(out, time.wMonth, 2);
            break;
        case 'M':
            AppendNumber(out, time.wMinute, 2);
            break;
        case 'O':
            if (f[1] == 'S') {
                ++f;
                AppendNumber(out, time.wSecond, 2);
                out += '.';
                AppendNumber(out, time.wMilliseconds, 3);
            } else if (f[1] != 0) {
                ++f;
            }
            break;
        case 'p':
            out += time.wHour >= 12 ? "pm" : "am";
            break;
        case 'S':
            AppendNumber(out, time.wSecond, 2);
            break;
        case 'T':
            AppendNumber(out, time.wHour, 2);
            out += ':';
            AppendNumber(out, time.wMinute, 2);
            out += ':';
            AppendNumber(out, time.wSecond, 2);
            break;
        case 'u':
            AppendNumber(out, time.wDayOfWeek + 1u, 2);
            break;
        case 'w':
            AppendNumber(out, time.wDayOfWeek, 2);
            break;
        case 'y':
            AppendNumber(out, time.wYear % 100u, 2);
            break;
        case 'Y':
            AppendNumber(out, time.wYear, 4);
            break;
        default:
            out += "??";
            break;
        }
    }
}
