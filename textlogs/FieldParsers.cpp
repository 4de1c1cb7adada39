#include "textlogs/FieldParsers.h"

#include "core/Formatting.h"
#include "core/SystemTimeText.h"
#include "platform/DebugOut.h"
#include "textlogs/TextLogProfile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The character at p, or 0 at the end of the text.
char At(const char* p, const char* end)
{
    return p < end ? *p : 0;
}

bool HasZero(const char* begin, const char* end)
{
    return begin < end && std::memchr(begin, 0, static_cast<std::size_t>(end - begin)) != nullptr;
}

// The first c or zero byte in [begin, end), or end: one pass where a memchr for c and another
// for the zero would read a field twice.
const char* FindByteOrZero(const char* begin, const char* end, char c)
{
    const char* p = begin;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(c);
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, wanted), _mm_cmpeq_epi8(block, zero)));
        if (hits != 0)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    while (p < end && *p != c && *p != 0)
        ++p;
    return p;
}

// The first c in [begin, end) when no zero byte comes before it, else null.
const char* FindUnlessZero(const char* begin, const char* end, char c)
{
    const char* p = FindByteOrZero(begin, end, c);
    return p != end && *p == c ? p : nullptr;
}

void Assign(std::string* out, const char* begin, const char* end)
{
    if (out)
        out->assign(begin, static_cast<std::size_t>(end - begin));
}

// A quoted text from just after the opening qualifier: a doubled qualifier stands for one.
// Leaves the cursor after the closing qualifier; false at a zero byte or the end of the text.
bool ReadQuoted(const char*& cursor, const char* end, char qualifier, std::string* out)
{
    for (;;) {
        const char* q = FindUnlessZero(cursor, end, qualifier);
        if (!q)
            return false;
        if (out)
            out->append(cursor, static_cast<std::size_t>(q - cursor));
        if (q + 1 < end && q[1] == qualifier) {
            if (out)
                out->push_back(qualifier);
            cursor = q + 2;
            continue;
        }
        cursor = q + 1;
        return true;
    }
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of c as a digit of any base up to 36; 99 for none.
int DigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

const char* SkipDigits(const char* p, const char* end, int base)
{
    while (p < end && DigitValue(*p) < base)
        ++p;
    return p;
}

// The end of the C integer at p in base (0: by its prefix), or p when there is none.
const char* ScanInteger(const char* p, const char* end, int base)
{
    if (base != 0 && (base < 2 || base > 36))
        return p;
    const char* start = p;
    while (p < end && IsSpace(*p))
        ++p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const bool hexPrefix = (base == 0 || base == 16) && p + 2 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                           DigitValue(p[2]) < 16;
    if (hexPrefix) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p < end && *p == '0' ? 8 : 10;
    }
    const char* digits = SkipDigits(p, end, base);
    return digits == p ? start : digits;
}

// The end of the C floating-point number at p, or p when there is none.
const char* ScanReal(const char* p, const char* end)
{
    const char* start = p;
    while (p < end && IsSpace(*p))
        ++p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    const char* whole = SkipDigits(p, end, 10);
    bool digits = whole != p;
    p = whole;
    if (p < end && *p == '.') {
        const char* fraction = SkipDigits(p + 1, end, 10);
        digits = digits || fraction != p + 1;
        p = fraction;
    }
    if (!digits)
        return start;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < end && (*e == '+' || *e == '-'))
            ++e;
        const char* exponent = SkipDigits(e, end, 10);
        if (exponent != e)
            p = exponent;
    }
    return p;
}

// A number field: the text up to numberEnd, the character after it.
char NumberField(const char*& cursor, const char* end, const char* numberEnd, std::string* out)
{
    Assign(out, cursor, numberEnd);
    cursor = numberEnd;
    return At(cursor, end);
}

} // namespace

char DelimitedFieldParser::Run(const char*& cursor, std::size_t available, std::string* out) const
{
    // Text without a qualifier, the common case, in short.
    if (available > 0 && *cursor != 0 && (!qualifier_ || *cursor != qualifier_)) {
        const char* d = FindUnlessZero(cursor, cursor + available, delimiter_);
        if (!d) {
            if (out)
                out->clear();
            return 0;
        }
        Assign(out, cursor, d);
        cursor = d + 1;
        return delimiter_;
    }
    return RunAny(cursor, available, out);
}

char DelimitedFieldParser::RunAny(const char*& cursor, std::size_t available, std::string* out) const
{
    const char* end = cursor + available;
    if (out)
        out->clear();
    if (cursor >= end)
        return 0;
    const bool quoted = qualifier_ && *cursor == qualifier_;
    if (quoted) {
        ++cursor;
        // Whatever stands between the closing quote and the delimiter is dropped.
        if (!ReadQuoted(cursor, end, qualifier_, out))
            return 0;
    } else if (*cursor == 0) {
        return 0;
    }
    const char* d = FindUnlessZero(cursor, end, delimiter_);
    if (!d)
        return 0;
    if (!quoted)
        Assign(out, cursor, d);
    cursor = d + 1;
    return delimiter_;
}

EolFieldParser::EolFieldParser(int lineEndings, char qualifier) : qualifier_(qualifier)
{
    switch (lineEndings) {
    case 2:
        terminator_[0] = '\n';
        terminatorLength_ = 1;
        break;
    case 3:
        terminator_[0] = '\r';
        terminatorLength_ = 1;
        break;
    default:
        terminator_[0] = '\r';
        terminator_[1] = '\n';
        terminatorLength_ = 2;
        break;
    }
}

char EolFieldParser::Run(const char*& cursor, std::size_t available, std::string* out) const
{
    // A one-character line end after text without a qualifier, the common case, in short.
    if (terminatorLength_ == 1 && available > 0 && *cursor != 0 && (!qualifier_ || *cursor != qualifier_)) {
        const char* lineEnd = FindUnlessZero(cursor, cursor + available, terminator_[0]);
        if (!lineEnd) {
            if (out)
                out->clear();
            return 0;
        }
        Assign(out, cursor, lineEnd);
        cursor = lineEnd + 1;
        return '\n';
    }
    return RunAny(cursor, available, out);
}

char EolFieldParser::RunAny(const char*& cursor, std::size_t available, std::string* out) const
{
    const char* end = cursor + available;
    if (out)
        out->clear();
    if (cursor >= end || *cursor == 0)
        return 0;
    bool quoted = false;
    if (qualifier_ && *cursor == qualifier_) {
        ++cursor;
        if (!ReadQuoted(cursor, end, qualifier_, out))
            return 0;
        quoted = true;
    }
    const char* textStart = cursor;
    const char* lineEnd;
    if (terminatorLength_ == 1) {
        lineEnd = FindUnlessZero(cursor, end, terminator_[0]);
        if (!lineEnd)
            return 0;
        cursor = lineEnd + 1;
    } else {
        // CR LF: the first LF that a CR stands right before; a lone CR or LF is text. "\r\r\n"
        // ends at its second CR.
        const char* from = cursor;
        for (;;) {
            const char* lf = FindUnlessZero(from, end, '\n');
            if (!lf)
                return 0;
            if (lf > textStart && lf[-1] == '\r') {
                lineEnd = lf - 1;
                cursor = lf + 1;
                break;
            }
            from = lf + 1;
        }
    }
    if (!quoted)
        Assign(out, textStart, lineEnd);
    return '\n';
}

char EnclosureFieldParser::Run(const char*& cursor, std::size_t available, std::string* out) const
{
    // The common case in short: one-character tags, the start tag first or second.
    if (oneCharTags_ && available >= 2) {
        const char* c = cursor;
        const char* tag = c[0] == startTag_[0] ? c : c[0] != 0 && c[1] == startTag_[0] ? c + 1 : nullptr;
        if (tag) {
            if (out)
                out->clear();
            const char* e = FindUnlessZero(tag + 1, c + available, endTag_[0]);
            if (!e)
                return 0;
            Assign(out, tag + 1, e);
            cursor = e + 1;
            return endTag_[0];
        }
    }
    return RunAnyTags(cursor, available, out);
}

char EnclosureFieldParser::RunAnyTags(const char*& cursor, std::size_t available, std::string* out) const
{
    const char* end = cursor + available;
    if (out)
        out->clear();
    if (available < startTag_.size() + endTag_.size())
        return 0;
    const char* c = cursor;
    std::size_t i = 0;
    if (!startTag_.empty()) {
        // Straight to the first candidate within reach; what lies before it is passed over.
        const std::size_t reach = std::min(available, kMaxLeadIn + 1);
        const char* stop = FindByteOrZero(c, c + reach, startTag_[0]);
        if (stop == c + reach)
            i = std::min(reach, kMaxLeadIn);
        else if (*stop == startTag_[0])
            i = static_cast<std::size_t>(stop - c);
        else
            return 0; // a zero byte before the tag
    }
    for (;; ++i) {
        if (i >= available)
            return 0;
        if (available - i >= startTag_.size() &&
            (startTag_.size() == 1 ? c[i] == startTag_[0]
                                   : std::memcmp(c + i, startTag_.data(), startTag_.size()) == 0))
            break;
        if (c[i] == 0)
            return 0;
        if (i == kMaxLeadIn) {
            // Too far from the start tag: the field is empty and ends after this character.
            cursor = c + i + 1;
            return c[i];
        }
    }
    const char* text = c + i + startTag_.size();
    const char* e = text;
    if (endTag_.size() == 1) {
        e = FindUnlessZero(text, end, endTag_[0]);
        if (!e)
            return 0;
    } else {
        if (!endTag_.empty()) {
            e = static_cast<const char*>(
                ::memmem(text, static_cast<std::size_t>(end - text), endTag_.data(), endTag_.size()));
            if (!e)
                return 0;
        }
        if (HasZero(text, e))
            return 0;
    }
    Assign(out, text, e);
    cursor = e + endTag_.size();
    return endTag_.empty() ? At(cursor, end) : endTag_.back();
}

char FixedWidthParser::Run(const char*& cursor, std::size_t available, std::string* out) const
{
    if (out)
        out->clear();
    if (available < width_)
        return 0;
    const char* end = cursor + available;
    const char* fieldEnd = cursor + width_;
    if (HasZero(cursor, fieldEnd))
        return 0;
    Assign(out, cursor, fieldEnd);
    cursor = fieldEnd;
    return At(cursor, end);
}

// The date is read from a terminated copy, so the reader stops at the end of the text.
void DateTimeParser::CopyDateText(char (&copy)[kMaxDateText + 1], const char* cursor, std::size_t available)
{
    const std::size_t n = std::min(available, kMaxDateText);
    if (n == kMaxDateText)
        std::memcpy(copy, cursor, kMaxDateText); // a fixed size copies in a few moves
    else
        std::memcpy(copy, cursor, n);
    copy[n] = 0;
}

char DateTimeParser::Run(const char*& cursor, std::size_t available, std::string* out, SYSTEMTIME& time) const
{
    if (out)
        out->clear();
    char copy[kMaxDateText + 1];
    CopyDateText(copy, cursor, available);
    const char* stop;
    try {
        stop = format_.Parse(copy, time);
    } catch (const strsystime_error& e) {
        // Failing where the text ends means the date is cut short, not that it is wrong.
        if (e.HexDump().empty())
            return 0;
        throw;
    }
    if (!stop)
        return 0;
    const std::size_t used = static_cast<std::size_t>(stop - copy);
    if (out) {
        if (outputFormat_.empty())
            out->assign(cursor, used);
        else
            FormatSystemTime(*out, outputFormat_.c_str(), time);
    }
    cursor += used;
    return used < available ? *cursor : 0;
}

char DateTimeParser::Skip(const char*& cursor, std::size_t available) const
{
    // The index build measures one entry after another on its own thread: each date is read
    // from where it first differs from the one before.
    thread_local SystemTimePicture::Memo memo;
    static_assert(kMaxDateText == SystemTimePicture::Memo::kMaxText);
    // A date like the last one is measured in place when more text follows than a copy holds.
    if (available > kMaxDateText)
        if (const char* stop = format_.MeasureLike(cursor, memo)) {
            cursor = stop;
            return *cursor;
        }
    char copy[kMaxDateText + 1];
    CopyDateText(copy, cursor, available);
    if (const char* stop = format_.Measure(copy, memo)) {
        const auto used = static_cast<std::size_t>(stop - copy);
        cursor += used;
        return used < available ? *cursor : 0;
    }
    SYSTEMTIME scratch;
    return Run(cursor, available, nullptr, scratch);
}

char DateTimeParser::Parse(const char*& cursor, std::size_t available, std::string& out) const
{
    SYSTEMTIME scratch;
    return Run(cursor, available, &out, scratch);
}

char DateTimeParser::ParseTime(const char*& cursor, std::size_t available, std::string& out, SYSTEMTIME& time) const
{
    return Run(cursor, available, &out, time);
}

char IntegerParser::Run(const char*& cursor, std::size_t available, std::string* out) const
{
    const char* end = cursor + available;
    return NumberField(cursor, end, ScanInteger(cursor, end, base_), out);
}

char RealParser::Run(const char*& cursor, std::size_t available, std::string* out) const
{
    const char* end = cursor + available;
    return NumberField(cursor, end, ScanReal(cursor, end), out);
}

RegExParser::RegExParser(const std::string& pattern, std::string outputFormat)
    : expression_(pattern, kProfileRegexFlags), outputFormat_(std::move(outputFormat))
{
}

char RegExParser::Run(const char*& cursor, std::size_t available, std::string* out) const
{
    if (out)
        out->clear();
    // The search ends at a zero byte as at the end of the text.
    const char* zero = static_cast<const char*>(std::memchr(cursor, 0, available));
    const char* end = zero ? zero : cursor + available;
    boost::cmatch match;
    bool found = false;
    if (complexityHits_.load(std::memory_order_relaxed) < kMaxComplexityHits) {
        try {
            found = boost::regex_search(cursor, end, match, expression_, boost::match_default | boost::match_partial);
        } catch (const std::runtime_error&) {
            // Too complex to decide within the library's limit: no match.
            complexityHits_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Any text may begin a match where the text ends: an empty partial match is none.
    if (!found || (!match[0].matched && match[0].first == end))
        return At(cursor, end);
    if (out) {
        if (outputFormat_.empty() || !match[0].matched)
            out->assign(match[0].first, match[0].second);
        else
            *out = match.format(outputFormat_, boost::format_default);
    }
    cursor = match[0].second;
    return At(cursor, end);
}

void ParserChain::AddField(const TextLogFieldData& field, int lineEndings)
{
    const std::string& method = field.parsingMethod;
    const char qualifier = field.parsingTextQualifier.empty() ? 0 : field.parsingTextQualifier[0];
    std::unique_ptr<Parser> parser;
    if (method == "Delimited") {
        const char delimiter = field.parsingDelimiter.empty() ? ',' : field.parsingDelimiter[0];
        if (delimiter == '\n')
            parser = std::make_unique<EolFieldParser>(lineEndings, qualifier);
        else
            parser = std::make_unique<DelimitedFieldParser>(delimiter, qualifier);
    } else if (method == "Enclosure") {
        parser = std::make_unique<EnclosureFieldParser>(field.parsingStartTag, field.parsingEndTag);
    } else if (method == "Fixed Width") {
        // A negative width is a huge unsigned one: it never fits.
        parser =
            std::make_unique<FixedWidthParser>(static_cast<std::size_t>(static_cast<unsigned>(field.parsingWidth)));
    } else if (method == "Date/Time") {
        parser = std::make_unique<DateTimeParser>(field.parsingFormat, field.outputFormat);
    } else if (method == "Integer") {
        parser = std::make_unique<IntegerParser>(field.parsingBase);
    } else if (method == "Real") {
        parser = std::make_unique<RealParser>();
    } else if (method == "Regular Expression") {
        try {
            parser = std::make_unique<RegExParser>(field.parsingFormat, field.outputFormat);
        } catch (const boost::regex_error& e) {
            const int code = RegexErrorCode(e.code());
            platform::DebugOut("Error compiling parser regular expression.\nerror=" + std::to_string(code) + ", " +
                               (code <= 14 ? RegexErrorText(code) : "Unrecognized error.") +
                               "\nDisabling regular expression: \"" + field.parsingFormat + "\"\n");
        }
    }
    if (!parser)
        parser = std::make_unique<DisabledParser>();
    parser->exclude = field.outputExclude;
    if (!parser->exclude)
        ++columnCount_;
    parsers_.push_back(std::move(parser));
}

void ParserChain::Clear()
{
    parsers_.clear();
    columnCount_ = 0;
}

bool ParserChain::ParseLine(const char* text, std::size_t length, int lastColumn, std::vector<std::string>& columns,
                            int timeField, SYSTEMTIME& time) const
{
    columns.resize(static_cast<std::size_t>(columnCount_));
    if (columnCount_ == 0)
        return true;
    const char* cursor = text;
    int column = 0;
    for (std::size_t i = 0; i < parsers_.size(); ++i) {
        const Parser& parser = *parsers_[i];
        const std::size_t available = length - static_cast<std::size_t>(cursor - text);
        if (parser.exclude) {
            if (parser.Skip(cursor, available) == 0)
                return false;
            continue;
        }
        std::string& out = columns[static_cast<std::size_t>(column)];
        char result;
        const auto* timeParser =
            static_cast<int>(i) == timeField ? dynamic_cast<const DateTimeParser*>(&parser) : nullptr;
        if (timeParser)
            result = timeParser->ParseTime(cursor, available, out, time);
        else
            result = parser.Parse(cursor, available, out);
        if (result == 0)
            return false;
        if (column == columnCount_ - 1 || column == lastColumn)
            return true;
        ++column;
    }
    return true;
}

bool ParserChain::SkipAll(const char*& cursor, std::size_t length) const
{
    const char* const text = cursor;
    for (const auto& parser : parsers_) {
        if (parser->Skip(cursor, length - static_cast<std::size_t>(cursor - text)) == 0)
            return false;
    }
    return true;
}
