#include "filterlang/ParseErrors.h"

namespace bel {

std::string FormatParseErrors(const ParseErrors& errors)
{
    std::string report = "Boolean expression parsing error:\n";
    int n = 0;
    for (const auto& [position, message] : errors) {
        report += std::to_string(++n) + ": " + message;
        if (position != 0)
            report += " at position " + std::to_string(position);
        report += '\n';
    }
    return report;
}

} // namespace bel
