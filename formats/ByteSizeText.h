#pragma once
// The byte-size text of 64-bit sizes: "1024 bytes", "1.50 KB", ... "3.00 TB". For sizes below
// 4 GiB it is the text of the 32-bit writer, so the file sources use it for files of any size.

#include <cstdint>
#include <ostream>

// Leaves the stream in fixed notation with two decimals.
void WriteByteSize64(std::uint64_t bytes, std::ostream& os);
