#include "formats/W3CTokenizer.h"

#include <cstring>

namespace {

bool IsSeparator(char b)
{
    return b == ' ' || b == '\t';
}

} // namespace

bool W3CTokenizer::SkipCommentLines()
{
    while (pos_ < end_ && *pos_ == '#') {
        const auto* q = static_cast<const char*>(std::memchr(pos_, lineEnd_, static_cast<std::size_t>(end_ - pos_)));
        if (!q) {
            pos_ = end_;
            return false;
        }
        pos_ = q + 1;
    }
    return true;
}

W3CTokenizer::End W3CTokenizer::ReadField(std::string& field)
{
    field.clear();
    const char* p = pos_;
    if (p < end_ && *p == '"') {
        ++p;
        while (p < end_ && *p != 0) {
            if (*p != '"') {
                field += *p++;
                continue;
            }
            if (p + 1 < end_ && p[1] == '"') {
                field += '"';
                p += 2;
                continue;
            }
            // The byte after the closing quote ends the field; a run of blanks and tabs there
            // is skipped as after an unquoted field, so "a"   "b" are two fields.
            ++p;
            if (p == end_ || *p == 0)
                break;
            const char b = *p++;
            if (IsSeparator(b))
                while (p < end_ && IsSeparator(*p))
                    ++p;
            pos_ = p;
            return b == lineEnd_ ? End::LineEnd : End::Separator;
        }
        pos_ = p;
        return End::Data;
    }
    while (p < end_ && *p != 0) {
        const char b = *p++;
        if (b == lineEnd_) {
            pos_ = p;
            return End::LineEnd;
        }
        if (IsSeparator(b)) {
            while (p < end_ && IsSeparator(*p))
                ++p;
            pos_ = p;
            return End::Separator;
        }
        if (b != '\r')
            field += b;
    }
    pos_ = p;
    return End::Data;
}

bool W3CTokenizer::ReadFields(FieldsLogEntry& row, std::size_t count, int only)
{
    // Entries reuse their strings: a failed read leaves none of the previous entry's.
    row.StartRow(count);
    if (!SkipCommentLines())
        return false;
    std::string skipped;
    for (std::size_t i = 0; i < count; ++i) {
        const bool keep = only < 0 || i == static_cast<std::size_t>(only);
        std::string& field = keep ? row.SetField(i) : skipped;
        const End end = ReadField(field);
        if (field.size() == 1 && field[0] == '-')
            field.clear();
        if (end != End::Separator || (only >= 0 && keep))
            break;
    }
    return true;
}

void W3CRowScanner::Start(std::uint64_t offset)
{
    rowStart_ = offset;
    state_ = State::LineStart;
    dataBegun_ = false;
}

void W3CRowScanner::Feed(const char* data, std::size_t n, std::uint64_t base, std::vector<std::uint64_t>& rows)
{
    const char* p = data;
    const char* const end = data + n;
    auto endRow = [&](const char* next) {
        rows.push_back(rowStart_);
        rowStart_ = base + static_cast<std::uint64_t>(next - data);
        state_ = State::LineStart;
        dataBegun_ = false;
    };
    while (p < end) {
        switch (state_) {
        case State::LineStart:
            if (*p == '#') {
                ++p;
                state_ = State::Comment;
            } else {
                state_ = State::FieldStart;
                dataBegun_ = true;
            }
            break;
        case State::Comment: {
            const auto* q = static_cast<const char*>(std::memchr(p, lineEnd_, static_cast<std::size_t>(end - p)));
            if (!q)
                return;
            p = q + 1;
            state_ = State::LineStart;
            break;
        }
        case State::FieldStart:
        case State::Unquoted: {
            // Outside quotes the line end ends the entry, unless a quote that opens a field (at
            // the start of a field: after blanks or tabs) comes first.
            const auto* lineEnd = static_cast<const char*>(std::memchr(p, lineEnd_, static_cast<std::size_t>(end - p)));
            const char* limit = lineEnd ? lineEnd : end;
            const char* opening = nullptr;
            for (const char* s = p; s < limit;) {
                const auto* q = static_cast<const char*>(std::memchr(s, '"', static_cast<std::size_t>(limit - s)));
                if (!q)
                    break;
                if (q == p ? state_ == State::FieldStart : IsSeparator(q[-1])) {
                    opening = q;
                    break;
                }
                s = q + 1;
            }
            if (opening) {
                p = opening + 1;
                state_ = State::Quoted;
            } else if (lineEnd) {
                p = lineEnd + 1;
                endRow(p);
            } else {
                state_ = IsSeparator(end[-1]) ? State::FieldStart : State::Unquoted;
                p = end;
            }
            break;
        }
        case State::Quoted: {
            const auto* q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
            p = q ? q + 1 : end;
            if (q)
                state_ = State::QuoteSeen;
            break;
        }
        case State::QuoteSeen: {
            // A doubled quote goes on; any other byte after the closing quote ends the field.
            const char b = *p++;
            if (b == '"')
                state_ = State::Quoted;
            else if (b == lineEnd_)
                endRow(p);
            else
                state_ = State::FieldStart;
            break;
        }
        }
    }
}
