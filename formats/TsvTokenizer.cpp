#include "formats/TsvTokenizer.h"

#include <cstdint>
#include <cstring>

char TsvTokenizer::ReadField(std::string& field)
{
    field.clear();
    const char* p = pos_;
    while (p < end_) {
        // The ordinary bytes up to the next one that ends the field or is dropped, in one go.
        // Most fields hold none of those four bytes: a scan of eight bytes at a time finds them.
        const char* run = p;
        const std::uint64_t ones = 0x0101010101010101ull;
        const std::uint64_t highs = 0x8080808080808080ull;
        const std::uint64_t tab = ones * 0x09, end = ones * static_cast<unsigned char>(lineEnd_), cr = ones * 0x0D;
        auto hasZero = [&](std::uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
        while (end_ - p >= 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            if (hasZero(v) || hasZero(v ^ tab) || hasZero(v ^ end) || hasZero(v ^ cr))
                break;
            p += 8;
        }
        while (p < end_ && *p != '\t' && *p != lineEnd_ && *p != '\r' && *p != 0)
            ++p;
        field.append(run, static_cast<std::size_t>(p - run));
        if (p >= end_)
            break;
        const char b = *p;
        if (b == 0)
            break;
        ++p;
        if (b == '\t') {
            if (trailingTab_) {
                if (p < end_ && *p == lineEnd_) {
                    pos_ = p + 1;
                    return lineEnd_;
                }
                if (end_ - p >= 2 && p[0] == '\r' && p[1] == '\n' && lineEnd_ == '\n') {
                    pos_ = p + 2;
                    return lineEnd_;
                }
            }
            pos_ = p;
            return '\t';
        }
        if (b == lineEnd_) {
            pos_ = p;
            return lineEnd_;
        }
        // A carriage return inside a field is dropped.
    }
    pos_ = p;
    return 0;
}

void TsvTokenizer::ReadFields(std::string* fields, std::size_t count)
{
    std::size_t i = 0;
    while (i < count) {
        const char end = ReadField(fields[i++]);
        if (end != '\t')
            break;
    }
    for (; i < count; ++i)
        fields[i].clear();
}

bool TsvTokenizer::ReadAllFields(std::vector<std::string>& fields)
{
    fields.clear();
    for (;;) {
        fields.emplace_back();
        const char end = ReadField(fields.back());
        if (end == '\t')
            continue;
        return end == lineEnd_ && end != 0;
    }
}
