#pragma once
// The details pages that both vendor entries show: the thread, time and number pages and the
// File column's source page (the logged source file from the "Source directories", or the
// report of the paths tried). The texts go through the program's page maker (FormatHtmlPage).

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vendor {

// The two sources look for files slightly differently (see FindSourceFile).
enum class SourceFlavour { QORV, RarIvi };

// Tries one source directory (ending in '\'). On success directory becomes the real path of
// the file found; else the paths tried are appended to report, each between 0x08 marks. Names
// are split at '\' and '/' and matched without regard to case; a path with a ".." component
// is never tried. The RarIvi flavour keeps the logged name as it is for the first try and
// starts its report lines with five blanks in place of four.
bool FindSourceFile(std::string& directory, std::ostream& report, const char* name,
                    SourceFlavour flavour = SourceFlavour::QORV);

// The File page of a logged name and line: "" for an empty name.
std::string SourcePage(const std::string& fileName, std::uint16_t line, const std::vector<std::string>& directories,
                       SourceFlavour flavour);

// The page of a text, as the program's message formatter makes it.
std::string TextPage(const std::string& text);

// "Thread Name: ", the name, and the identifier in decimal and hexadecimal.
std::string ThreadPageText(const std::string& name, std::uint64_t threadId);
// The long date and the time of the time less the bias (minutes), the bias as "UTC-h", and
// the sequence number.
std::string TimePageText(std::uint64_t fileTime, std::int32_t biasMinutes, std::uint64_t sequence);
// "Dec: " and "Hex: " of a value.
std::string NumberPageText(std::uint64_t value);

} // namespace vendor
