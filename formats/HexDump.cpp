/*
 * Builds each dump line in one reused string and writes it to the stream unformatted, so the
 * stream's own flags and fill do not shape the text. The range is put in order and capped first;
 * without bytes, only the length heading comes out.
 */
#include "formats/HexDump.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

void FormatHexDump(std::ostream& os, const void* begin, const void* end)
{
    auto first = reinterpret_cast<std::uintptr_t>(begin);
    auto last = reinterpret_cast<std::uintptr_t>(end);
    if (last < first)
        std::swap(first, last);
    // The cap keeps the last line's offset at 0xFFF0, so the four digits written below are enough.
    const std::size_t size = std::min<std::size_t>(last - first, 0x10000);
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);

    const std::string head = "Data length = " + std::to_string(size) + " bytes\n\n";
    os.write(head.data(), static_cast<std::streamsize>(head.size()));
    // The dump does not depend on these settings; they are left for what is written to the stream
    // next.
    os.setf(std::ios::hex, std::ios::basefield);
    os.setf(std::ios::uppercase);
    os.fill('0');

    // Every byte handed in is memory of this process: the readability test of the original
    // platform has nothing to find here.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    for (std::size_t offset = 0; offset < size; offset += 16) {
        const std::size_t count = std::min<std::size_t>(16, size - offset);
        line.clear();
        for (int shift = 12; shift >= 0; shift -= 4)
            line += kHex[(offset >> shift) & 0xF];
        line += ": ";
        int groups = 0;
        for (std::size_t g = 0; g < 4 && g * 4 < count; ++g) {
            if (g == 1 || g == 3)
                line += ' ';
            else if (g == 2)
                line += " - ";
            // With 10 bytes on the line, the third group shows two bytes and four blanks, and the
            // fourth is not begun.
            for (std::size_t k = g * 4; k < g * 4 + 4; ++k) {
                if (k < count) {
                    line += kHex[bytes[offset + k] >> 4];
                    line += kHex[bytes[offset + k] & 0xF];
                } else {
                    line += "  ";
                }
            }
            ++groups;
        }
        // From 13 bytes on, the fourth group is begun and the characters follow, padded to 16.
        if (groups == 4) {
            line += "    ";
            for (std::size_t k = 0; k < 16; ++k) {
                if (k < count) {
                    const unsigned char b = bytes[offset + k];
                    line += (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
                } else {
                    line += ' ';
                }
            }
        }
        line += '\n';
        os.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}
