#include "view/data/PastedTime.h"

#include "platform/Time.h"

#include <cstddef>
#include <utility>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A reading position in the text; every step answers false and leaves the position alone when
// the text does not go on as asked.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    std::size_t Position() const { return pos_; }
    void Seek(std::size_t pos) { pos_ = pos; }

    // From least to most digits; answers how many were read.
    bool Number(int least, int most, int& value, int* count = nullptr)
    {
        std::size_t end = pos_;
        int v = 0;
        while (end < text_.size() && static_cast<int>(end - pos_) < most && IsDigit(text_[end]))
            v = v * 10 + (text_[end++] - '0');
        // A number that goes on past its most digits is another number.
        if (static_cast<int>(end - pos_) < least || (end < text_.size() && IsDigit(text_[end])))
            return false;
        if (count)
            *count = static_cast<int>(end - pos_);
        value = v;
        pos_ = end;
        return true;
    }
    bool Char(char c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool OneOf(std::string_view set, char& which)
    {
        if (pos_ < text_.size() && set.find(text_[pos_]) != std::string_view::npos) {
            which = text_[pos_++];
            return true;
        }
        return false;
    }
    // Case does not count.
    bool Word(std::string_view word)
    {
        if (word.empty() || text_.size() - pos_ < word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (Lower(text_[pos_ + i]) != Lower(word[i]))
                return false;
        pos_ += word.size();
        return true;
    }
    bool Blanks()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsBlank(text_[pos_]))
            ++pos_;
        return pos_ > start;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool ValidDate(int year, int month, int day)
{
    // The years a FILETIME's civil time reaches with four digits.
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Year first, four digits, then month and day, with "-", "/" or "." between them (the same).
bool ReadIsoDate(Reader& r, PastedTime& t)
{
    const std::size_t start = r.Position();
    char separator = 0;
    if (r.Number(4, 4, t.year) && r.OneOf("-/.", separator) && r.Number(1, 2, t.month) && r.Char(separator) &&
        r.Number(1, 2, t.day) && ValidDate(t.year, t.month, t.day))
        return true;
    r.Seek(start);
    return false;
}

// A date by an strftime picture; names of months and days are not read. With anyYearDigits a
// year takes two or four digits, whichever the picture writes.
bool ReadPictureDate(Reader& r, std::string_view picture, PastedTime& t, bool anyYearDigits, int depth = 0)
{
    const std::size_t start = r.Position();
    bool year = false;
    bool month = false;
    bool day = false;
    const auto fail = [&] {
        r.Seek(start);
        return false;
    };
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c != '%') {
            if (IsBlank(c) ? !r.Blanks() : !r.Char(c))
                return fail();
            continue;
        }
        if (++i == picture.size())
            return fail();
        char conversion = picture[i];
        // The modifiers of alternative digits and eras read as the plain numbers here.
        if ((conversion == 'E' || conversion == 'O') && i + 1 < picture.size())
            conversion = picture[++i];
        bool read = false;
        switch (conversion) {
        case 'e':
            r.Blanks();
            [[fallthrough]];
        case 'd':
            read = day = r.Number(1, 2, t.day);
            break;
        case 'm':
            read = month = r.Number(1, 2, t.month);
            break;
        case 'y':
        case 'Y': {
            const bool century = conversion == 'Y';
            int value = 0;
            int digits = 0;
            read = year = anyYearDigits ? r.Number(2, 4, value, &digits) && digits != 3
                                        : r.Number(century ? 4 : 2, century ? 4 : 2, value, &digits);
            t.year = digits == 2 ? YearOfTwoDigits(value) : value;
            break;
        }
        case 'D':
        case 'F':
            read = year = month = day =
                depth == 0 &&
                ReadPictureDate(r, conversion == 'D' ? "%m/%d/%y" : "%Y-%m-%d", t, anyYearDigits, depth + 1);
            break;
        case '%':
            read = r.Char('%');
            break;
        default:
            break;
        }
        if (!read)
            return fail();
    }
    if (!year || !month || !day || !ValidDate(t.year, t.month, t.day))
        return fail();
    return true;
}

// The 12-hour clock's marker: the system's, or the English one.
bool ReadMarker(Reader& r, const PastedTimeFormats& formats, bool& afternoon)
{
    const std::size_t start = r.Position();
    r.Blanks();
    for (const auto& [marker, pm] : {std::pair<std::string_view, bool>{formats.morning, false},
                                     {formats.afternoon, true},
                                     {"AM", false},
                                     {"PM", true},
                                     {"a.m.", false},
                                     {"p.m.", true}}) {
        if (r.Word(marker)) {
            afternoon = pm;
            return true;
        }
    }
    r.Seek(start);
    return false;
}

// H:MM, H:MM:SS or H:MM:SS with a fraction after "." or ","; a 12-hour marker or "Z" may follow.
// Reads to the end of the text.
bool ReadTimeOfDay(Reader& r, const PastedTimeFormats& formats, PastedTime& t)
{
    const std::size_t start = r.Position();
    const auto fail = [&] {
        r.Seek(start);
        return false;
    };
    if (!r.Number(1, 2, t.hour) || !r.Char(':') || !r.Number(2, 2, t.minute))
        return fail();
    t.second = 0;
    t.milliseconds = 0;
    if (r.Char(':')) {
        if (!r.Number(2, 2, t.second))
            return fail();
        char point = 0;
        if (r.OneOf(".,", point)) {
            int digits = 0;
            int fraction = 0;
            if (!r.Number(1, 9, fraction, &digits))
                return fail();
            // The first three digits are the milliseconds, whatever follows them.
            for (; digits < 3; ++digits)
                fraction *= 10;
            for (; digits > 3; --digits)
                fraction /= 10;
            t.milliseconds = fraction;
        }
    }
    bool afternoon = false;
    const bool twelveHour = ReadMarker(r, formats, afternoon);
    if (!twelveHour)
        r.Char('Z');
    if (!r.AtEnd())
        return fail();
    if (twelveHour) {
        if (t.hour < 1 || t.hour > 12)
            return fail();
        t.hour = t.hour % 12 + (afternoon ? 12 : 0);
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59)
        return fail();
    return true;
}

// Text the box itself holds or gives out: digits, its separators and its open places.
bool IsTypedText(std::string_view text)
{
    bool digit = false;
    for (const char c : text) {
        if (IsDigit(c))
            digit = true;
        else if (c != ':' && c != '.' && c != '_')
            return false;
    }
    return digit;
}

} // namespace

int YearOfTwoDigits(int twoDigits)
{
    return twoDigits >= 69 ? 1900 + twoDigits : 2000 + twoDigits;
}

PastedTimeFormats SystemPastedTimeFormats()
{
    return PastedTimeFormats{ShortDatePicture(), TimeOfDayMarker(false), TimeOfDayMarker(true)};
}

PastedTime ReadPastedTime(std::string_view text, const PastedTimeFormats& formats)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    PastedTime t;
    Reader r(text);
    if (ReadTimeOfDay(r, formats, t)) {
        t.kind = PastedTime::Kind::TimeOfDay;
        return t;
    }
    // A date, then blanks or "T", then the time of day. The date as the program writes it (the
    // system's short date) comes before the Date field's: where the two orders of day and month
    // differ, a date copied from a row means what the row showed.
    for (int form = 0; form < 3; ++form) {
        r.Seek(0);
        PastedTime dated;
        bool date = false;
        if (form == 0)
            date = ReadIsoDate(r, dated);
        else if (form == 1)
            date = !formats.shortDate.empty() && ReadPictureDate(r, formats.shortDate, dated, false);
        else
            date = !formats.dateField.empty() && ReadPictureDate(r, formats.dateField, dated, true);
        if (!date)
            continue;
        if (!r.Blanks() && !r.Char('T'))
            continue;
        if (ReadTimeOfDay(r, formats, dated)) {
            dated.kind = PastedTime::Kind::DateAndTime;
            return dated;
        }
    }
    t = PastedTime{};
    t.kind = IsTypedText(text) ? PastedTime::Kind::Typed : PastedTime::Kind::Refused;
    return t;
}
