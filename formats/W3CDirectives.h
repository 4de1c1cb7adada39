#pragma once
// The directive block at the start of a W3C extended log: lines beginning with "#", each a
// name, a colon and a text ("#Fields: date time c-ip ..."). Reading it finds where the data
// begins and the field names of every "#Fields" directive.

#include <cstdint>
#include <string>
#include <vector>

class MmioFile;

struct W3CDirective {
    std::string name;
    // As read after the colon, the blank after it included.
    std::string text;
};

// Reads the directive block through reader from the file's start (after a UTF-8 byte order
// mark, when there is one), lines ending at lineEnd.
// dataOffset becomes the offset of the first byte after the block; the pieces of every
// "#Fields" text (split at blanks and tabs) are appended to fieldNames in order; with
// directives, each name is kept once, in the order first seen, with its last text. A line
// without a colon is a name with an empty text. False when the file is empty or ends inside the
// block, or cannot be read.
bool ReadW3CDirectives(MmioFile& reader, char lineEnd, std::uint64_t& dataOffset, std::vector<std::string>& fieldNames,
                       std::vector<W3CDirective>* directives);
