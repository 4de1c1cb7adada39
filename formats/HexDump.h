#pragma once
// The multi-line hexadecimal dump of event record data.

#include <ostream>

// "Data length = N bytes", an empty line, then lines of 16 bytes: the offset in 4 upper-case
// hexadecimal digits, ": ", the bytes in four groups of four ("XXXXXXXX XXXXXXXX - XXXXXXXX
// XXXXXXXX"), and, on a line that reaches its fourth group, four blanks and the 16 bytes as
// characters (others than 0x20-0x7E as "."). begin and end may come in either order; at most
// 65,536 bytes are dumped. Leaves the stream writing integers in upper-case hexadecimal with
// fill "0".
//
// Only the given bytes are read: a group that begins inside the data but runs past its end is
// written with blanks for the missing bytes, and so are the characters of a short last line.
void FormatHexDump(std::ostream& os, const void* begin, const void* end);
