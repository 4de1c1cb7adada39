#pragma once
// Bytes as text, as the vendor sources show them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Exactly 2 n hexadecimal digits (either case), high half first, into n bytes. False on any
// other text; bytes before the bad pair are written.
bool HexToBytes(std::string_view hex, std::uint8_t* out, std::size_t n);
// Appends every byte as two lower-case hexadecimal digits.
void HexDump(const std::uint8_t* data, std::size_t n, std::string& out);
// Appends every printable byte of the C locale as it is, every other byte as ".".
void PrintableText(const std::uint8_t* data, std::size_t n, std::string& out);
