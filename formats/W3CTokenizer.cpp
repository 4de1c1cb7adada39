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
            // The byte after the closing quote ends the field.
            ++p;
            if (p == end_ || *p == 0)
                break;
            const char b = *p++;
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

bool W3CTokenizer::ReadFields(std::string* fields, std::size_t count)
{
    if (!SkipCommentLines())
        return false;
    std::size_t i = 0;
    while (i < count) {
        std::string& field = fields[i++];
        const End end = ReadField(field);
        if (field.size() == 1 && field[0] == '-')
            field.clear();
        if (end != End::Separator)
            break;
    }
    for (; i < count; ++i)
        fields[i].clear();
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
            continue;
        case State::Comment: {
            const auto* q = static_cast<const char*>(std::memchr(p, lineEnd_, static_cast<std::size_t>(end - p)));
            if (!q)
                return;
            p = q + 1;
            state_ = State::LineStart;
            continue;
        }
        case State::FieldStart:
        case State::Unquoted: {
            // Most data lines hold no quote: then the line end ends them.
            const auto* lineEnd = static_cast<const char*>(std::memchr(p, lineEnd_, static_cast<std::size_t>(end - p)));
            const char* limit = lineEnd ? lineEnd : end;
            if (!std::memchr(p, '"', static_cast<std::size_t>(limit - p))) {
                if (!lineEnd) {
                    state_ = IsSeparator(end[-1]) ? State::FieldStart : State::Unquoted;
                    return;
                }
                endRow(lineEnd + 1);
                p = lineEnd + 1;
                continue;
            }
            break;
        }
        default:
            break;
        }
        // Byte by byte until the data line ends.
        bool rowEnded = false;
        while (p < end && !rowEnded) {
            const char b = *p;
            switch (state_) {
            case State::FieldStart:
                ++p;
                if (b == '"')
                    state_ = State::Quoted;
                else if (b == lineEnd_)
                    rowEnded = true;
                else if (!IsSeparator(b))
                    state_ = State::Unquoted;
                break;
            case State::Unquoted:
                ++p;
                if (b == lineEnd_)
                    rowEnded = true;
                else if (IsSeparator(b))
                    state_ = State::FieldStart;
                break;
            case State::Quoted: {
                const auto* q = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
                p = q ? q + 1 : end;
                if (q)
                    state_ = State::QuoteSeen;
                break;
            }
            case State::QuoteSeen:
                ++p;
                if (b == '"')
                    state_ = State::Quoted;
                else if (b == lineEnd_)
                    rowEnded = true;
                else
                    state_ = State::FieldStart;
                break;
            default:
                p = end; // not reached: comment states are handled above
                break;
            }
        }
        if (rowEnded)
            endRow(p);
    }
}
