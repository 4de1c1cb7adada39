/*
 * Splits delimited text in two ways that follow the same quoting rules. CsvTokenizer walks one row
 * in memory and copies out its fields, each read telling through the byte it returns whether the
 * row goes on. CsvRowScanner copies nothing: it is fed a file in consecutive chunks and records
 * where rows start. Its state and rowStart_ last between chunks, so Start must come before the
 * first Feed, and a change to the quoting rules has to be made in both classes.
 */
#include "formats/CsvTokenizer.h"

#include <cstring>

namespace {

// Space, CR, tab, vertical tab and form feed, unless it is the delimiter or the line end.
bool IsBlank(char b, char delimiter, char lineEnd)
{
    // With a tab as delimiter, the tab after a closing qualifier has to end the field; skipping it
    // as a blank would join two fields.
    return (b == ' ' || b == '\r' || b == '\t' || b == '\v' || b == '\f') && b != delimiter && b != lineEnd;
}

} // namespace

char CsvTokenizer::ReadQuoted(std::string& field)
{
    const char* p = pos_;
    while (p < end_ && *p != 0) {
        if (*p != qualifier_) {
            field += *p++;
            continue;
        }
        // A qualifier that is the last byte of the data has no partner and counts as the closing
        // one.
        if (p + 1 < end_ && p[1] == qualifier_) {
            field += qualifier_;
            p += 2;
            continue;
        }
        // The closing qualifier: skip the blanks after it; the next byte ends the field.
        ++p;
        while (p < end_ && IsBlank(*p, delimiter_, lineEnd_))
            ++p;
        if (p == end_ || *p == 0) {
            pos_ = p;
            return 0;
        }
        // The ending byte may be neither delimiter nor line end. In "a"x,b the x ends the first
        // field, the comma then ends an empty second one, and b is the third.
        pos_ = p + 1;
        return *p;
    }
    // The closing qualifier never came; the text gathered so far stands as the field.
    pos_ = p;
    return 0;
}

char CsvTokenizer::ReadUnquoted(std::string& field)
{
    const char* p = pos_;
    while (p < end_ && *p != 0) {
        const char b = *p++;
        // Tested before the carriage return is dropped, so that a carriage return can itself serve
        // as delimiter or line end.
        if (b == delimiter_ || b == lineEnd_) {
            pos_ = p;
            return b;
        }
        if (b != '\r')
            field += b;
    }
    pos_ = p;
    return 0;
}

char CsvTokenizer::ReadField(std::string& field)
{
    field.clear();
    if (pos_ < end_ && *pos_ == qualifier_) {
        ++pos_;
        return ReadQuoted(field);
    }
    if (pos_ == end_ || *pos_ == 0)
        return 0;
    return ReadUnquoted(field);
}

void CsvTokenizer::ReadFields(std::string* fields, std::size_t count)
{
    std::size_t i = 0;
    while (i < count) {
        const char end = ReadField(fields[i++]);
        if (end == 0 || end == lineEnd_)
            break;
    }
    // Clears what a short row did not reach, since the caller's strings may still hold an earlier
    // row: "a,b" read with count 3 gives a, b and an empty field.
    for (; i < count; ++i)
        fields[i].clear();
}

bool CsvTokenizer::ReadAllFields(std::vector<std::string>& fields)
{
    fields.clear();
    for (;;) {
        // Added before reading, so "a," gives two fields, the second empty, and empty data gives
        // one empty field.
        fields.emplace_back();
        const char end = ReadField(fields.back());
        if (end == 0)
            return false;
        if (end == lineEnd_)
            return true;
    }
}

void CsvRowScanner::Start(std::uint64_t offset)
{
    // The offset must be the first byte of a row, as it is reported unchanged once that row ends.
    rowStart_ = offset;
    state_ = State::FieldStart;
}

void CsvRowScanner::Feed(const char* data, std::size_t n, std::uint64_t base, std::vector<std::uint64_t>& rows)
{
    const char* p = data;
    const char* const end = data + n;
    auto endRow = [&](const char* next) {
        // A row is reported only when its line end is seen. With base 0, "a,b\nc" reports 0 and
        // leaves rowStart_ at 4 for the row still open.
        rows.push_back(rowStart_);
        rowStart_ = base + static_cast<std::uint64_t>(next - data);
        state_ = State::FieldStart;
    };
    while (p < end) {
        switch (state_) {
        case State::FieldStart:
        case State::Unquoted: {
            // Outside qualifiers the line end ends the row, unless a qualifier that opens a
            // field (its first byte: after a delimiter) comes first.
            const auto* lineEnd = static_cast<const char*>(std::memchr(p, lineEnd_, static_cast<std::size_t>(end - p)));
            const char* limit = lineEnd ? lineEnd : end;
            const char* opening = nullptr;
            for (const char* s = p; s < limit;) {
                const auto* q =
                    static_cast<const char*>(std::memchr(s, qualifier_, static_cast<std::size_t>(limit - s)));
                if (!q)
                    break;
                // At p the byte before may lie in the previous chunk or have closed a qualified
                // field, so the state decides there. Further on, the preceding byte does: in
                // a"b,"c only the second qualifier opens a field.
                if (q == p ? state_ == State::FieldStart : q[-1] == delimiter_) {
                    opening = q;
                    break;
                }
                s = q + 1;
            }
            if (opening) {
                // The line end found above is ignored, as it may lie inside the qualified field;
                // the search starts afresh after that field closes.
                p = opening + 1;
                state_ = State::Quoted;
            } else if (lineEnd) {
                p = lineEnd + 1;
                endRow(p);
            } else {
                // Remembers for the next chunk whether its first byte begins a field. The loop
                // guarantees at least one byte here, so end[-1] is within the data.
                state_ = end[-1] == delimiter_ ? State::FieldStart : State::Unquoted;
                p = end;
            }
            break;
        }
        case State::Quoted: {
            const auto* q = static_cast<const char*>(std::memchr(p, qualifier_, static_cast<std::size_t>(end - p)));
            // Line ends passed over here belong to the value and end no row.
            p = q ? q + 1 : end;
            // Whether this qualifier closes the field depends on the next byte, which may come
            // only with the next chunk, hence a state of its own.
            if (q)
                state_ = State::QuoteSeen;
            break;
        }
        case State::QuoteSeen:
            // A doubled qualifier goes on; otherwise the field was closed.
            if (*p == qualifier_) {
                ++p;
                state_ = State::Quoted;
            } else {
                // The byte is not consumed, so AfterClose examines it next as a blank, a line end
                // or the end of the field.
                state_ = State::AfterClose;
            }
            break;
        case State::AfterClose: {
            // Blanks are skipped; the next byte ends the field, whatever it is.
            const char b = *p++;
            if (IsBlank(b, delimiter_, lineEnd_))
                break;
            if (b == lineEnd_)
                endRow(p);
            else
                state_ = State::FieldStart;
            break;
        }
        }
    }
}
