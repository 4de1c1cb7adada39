#pragma once
// The error list of one parse: byte position in the expression text (0-based) to message;
// equal positions keep their order of insertion.

#include <cstdint>
#include <map>
#include <string>

namespace bel {

using ParseErrors = std::multimap<std::uint32_t, std::string>;

// The text of the error box: "Boolean expression parsing error:\n", then for each entry its
// number from 1, ": ", the message and, unless the position is 0, " at position " and the
// position, each line ended by a line feed.
std::string FormatParseErrors(const ParseErrors& errors);

} // namespace bel
