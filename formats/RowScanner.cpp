#include "formats/RowScanner.h"

#include "core/MmioFile.h"

#include <cstring>

void LineRowScanner::Feed(const char* data, std::size_t n, std::uint64_t base, std::vector<std::uint64_t>& rows)
{
    const char* p = data;
    const char* end = data + n;
    while (p < end) {
        const auto* q = static_cast<const char*>(std::memchr(p, lineEnd_, static_cast<std::size_t>(end - p)));
        if (!q)
            break;
        rows.push_back(rowStart_);
        p = q + 1;
        rowStart_ = base + static_cast<std::uint64_t>(p - data);
    }
}

bool MeasureRow(MmioFile& reader, RowScanner& scanner, std::uint64_t offset, std::uint64_t& length, bool* complete)
{
    constexpr std::size_t kBlock = 4096;
    if (!reader.Seek(offset))
        return false;
    scanner.Start(offset);
    std::vector<std::uint64_t> rows;
    char block[kBlock];
    std::uint64_t position = offset;
    for (;;) {
        const std::size_t n = reader.Read(block, kBlock);
        if (n > 0) {
            scanner.Feed(block, n, position, rows);
            position += n;
            if (!rows.empty()) {
                length = (rows.size() > 1 ? rows[1] : scanner.RowStart()) - offset;
                if (complete)
                    *complete = true;
                return true;
            }
        }
        if (n < kBlock)
            break;
    }
    if (!scanner.HasPartialRow(position))
        return false;
    length = position - offset;
    if (complete)
        *complete = false;
    return true;
}
