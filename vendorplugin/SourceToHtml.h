#pragma once
// The source-file page of the vendor entries' File column: the file's lines numbered, coloured
// as C++, the logged line marked with the anchor "gotoLineNbr". One object serves every entry
// of both vendor sources; it only reads its compiled pattern, so any thread may use it.

#include <boost/regex.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

class SourceToHtml {
public:
    SourceToHtml();

    // The page of the file at path (the path is shown on the page); a file that cannot be read
    // counts as empty. line 0 marks no line.
    void Format(const char* path, std::uint16_t line, std::ostream& out) const;
    // The page of text already read (bytes as in the file).
    void FormatText(std::string_view path, std::string_view fileText, std::uint16_t line, std::ostream& out) const;

    // The plug-in's one object, made on first use (the plug-in makes it when it loads).
    static const SourceToHtml& Shared();

    // The colouring of numbered text, or "(gave up)"; searchOnly runs the pattern's search at
    // every token, which the quick path must match byte for byte (tests and fuzzing compare).
    std::string ColouredForCheck(const std::string& numbered, bool searchOnly) const;

private:
    // Writes the coloured numbered text; false, with nothing written, when the search gave up.
    bool Colour(const std::string& numbered, std::ostream& out, bool searchOnly = false) const;

    boost::regex colour_;
    bool ready_ = false;
};

// The escape and numbering passes alone: "<" and ">" escaped, carriage returns dropped, each
// line led by its number ("%.04u:"), the marked line's with a grave accent in front.
std::string NumberSourceLines(std::string_view text, std::uint16_t line);

// Text of a file that is not valid UTF-8 taken as Windows-1252 and turned into UTF-8.
std::string SourceTextAsUtf8(std::string text);
