#include "formats/W3CTokenizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsSeparator(char b)
{
    return b == ' ' || b == '\t';
}

// Bit i of the mask: whether at[i] is a or b, for the 64 bytes from at (fewer at end).
std::uint64_t Places(const char* at, const char* end, char a, char b)
{
#if defined(__SSE2__)
    if (end - at >= 64) {
        const __m128i va = _mm_set1_epi8(a);
        const __m128i vb = _mm_set1_epi8(b);
        auto sixteen = [&](int k) -> std::uint64_t {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, va), _mm_cmpeq_epi8(bytes, vb))));
        };
        return sixteen(0) | sixteen(1) << 16 | sixteen(2) << 32 | sixteen(3) << 48;
    }
#endif
    std::uint64_t mask = 0;
    const std::ptrdiff_t n = std::min<std::ptrdiff_t>(64, end - at);
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (at[i] == a || at[i] == b)
            mask |= std::uint64_t(1) << i;
    return mask;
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
    return ReadFields(row, count, std::initializer_list<int>{only});
}

bool W3CTokenizer::ReadFields(FieldsLogEntry& row, std::size_t count, std::initializer_list<int> kept)
{
    // Entries reuse their strings: a failed read leaves none of the previous entry's.
    row.StartRow(count);
    if (!SkipCommentLines())
        return false;
    int last = -1;
    for (int k : kept)
        last = std::max(last, k);
    const bool all = last < 0;
    const auto isKept = [&](std::size_t i) {
        return all || std::find(kept.begin(), kept.end(), static_cast<int>(i)) != kept.end();
    };
    std::string skipped;
    for (std::size_t i = 0; i < count; ++i) {
        std::string& field = isKept(i) ? row.SetField(i) : skipped;
        const End end = ReadField(field);
        if (field.size() == 1 && field[0] == '-')
            field.clear();
        if (end != End::Separator || (!all && i == static_cast<std::size_t>(last)))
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
    if (n == 0)
        return;
    // The state is kept in locals while the window is scanned: stores to the members would be
    // made again after every row appended, since the rows might be them as far as the compiler
    // knows.
    State state = state_;
    std::uint64_t rowStart = rowStart_;
    bool dataBegun = dataBegun_;
    const char lineEnd = lineEnd_;
    const char* p = data;
    const char* const end = data + n;
    // Every state but the first byte of a line waits for a line end or a quote. Their places are
    // found 64 bytes at a time as the scan reaches them (a mask per block), so that a line costs
    // no search of its own: the next place is most often in the block looked at already.
    const char* block = data;
    std::uint64_t places = Places(block, end, lineEnd, '"');
    // The first place at or after at (at most end), or end.
    auto next = [&](const char* at) -> const char* {
        if (at - block >= 64) {
            if (at >= end)
                return end;
            block += (at - block) & ~std::ptrdiff_t(63);
            places = Places(block, end, lineEnd, '"');
        }
        std::uint64_t mask = places & (~std::uint64_t(0) << (at - block));
        while (mask == 0) {
            block += 64;
            if (block >= end)
                return end;
            places = Places(block, end, lineEnd, '"');
            mask = places;
        }
        return block + __builtin_ctzll(mask);
    };
    auto endRow = [&](const char* next) {
        rows.push_back(rowStart);
        rowStart = base + static_cast<std::uint64_t>(next - data);
        state = State::LineStart;
        dataBegun = false;
    };
    while (p < end) {
        switch (state) {
        case State::LineStart:
            if (*p == '#') {
                ++p;
                state = State::Comment;
            } else {
                state = State::FieldStart;
                dataBegun = true;
            }
            break;
        case State::Comment: {
            const char* q = next(p);
            while (q != end && *q != lineEnd)
                q = next(q + 1);
            p = q != end ? q + 1 : end;
            if (q != end)
                state = State::LineStart;
            break;
        }
        case State::FieldStart:
        case State::Unquoted:
            // Outside quotes the line end ends the entry, unless a quote that opens a field (at
            // the start of a field: after blanks or tabs) comes first. Line after line, and
            // through quoted fields, without the state machine's round while the window lasts.
            for (;;) {
                const char* q = p;
                for (;;) {
                    q = next(q);
                    if (q == end || *q == lineEnd || (q == p ? state == State::FieldStart : IsSeparator(q[-1])))
                        break;
                    ++q;
                }
                if (q == end) {
                    state = IsSeparator(end[-1]) ? State::FieldStart : State::Unquoted;
                    p = end;
                    break;
                }
                if (*q != lineEnd) {
                    // A quoted field runs to the next quote that is not doubled; the byte after
                    // it ends the field.
                    const char* r = q + 1;
                    for (;;) {
                        r = next(r);
                        while (r != end && *r != '"')
                            r = next(r + 1);
                        if (r == end || r + 1 == end || r[1] != '"')
                            break;
                        r += 2;
                    }
                    if (r == end || r + 1 == end) {
                        state = r == end ? State::Quoted : State::QuoteSeen;
                        p = end;
                        break;
                    }
                    p = r + 2;
                    if (r[1] != lineEnd) {
                        state = State::FieldStart;
                        if (p == end)
                            break;
                        continue;
                    }
                } else {
                    p = q + 1;
                }
                endRow(p);
                // A data line after it is begun here, as LineStart would begin it.
                if (p == end || *p == '#')
                    break;
                state = State::FieldStart;
                dataBegun = true;
            }
            break;
        case State::Quoted: {
            const char* q = next(p);
            while (q != end && *q != '"')
                q = next(q + 1);
            p = q != end ? q + 1 : end;
            if (q != end)
                state = State::QuoteSeen;
            break;
        }
        case State::QuoteSeen: {
            // A doubled quote goes on; any other byte after the closing quote ends the field.
            const char b = *p++;
            if (b == '"')
                state = State::Quoted;
            else if (b == lineEnd)
                endRow(p);
            else
                state = State::FieldStart;
            break;
        }
        }
    }
    state_ = state;
    rowStart_ = rowStart;
    dataBegun_ = dataBegun;
}
