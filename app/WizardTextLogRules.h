#pragma once
// The rules of the new-profile wizard that need no window: the sample file's checks, the
// extension taken from the sample's name, and the choice texts of the grids with the
// conversions between them and the profile's single characters.

#include <string>

class TextFile;

// The text that refuses a sample file, empty when it is a plain ASCII text file; focusEdit
// tells whether the focus goes back to the file box.
struct SampleCheck {
    std::string error;
    bool focusEdit = false;
};
SampleCheck CheckSampleFile(const std::string& path);

// The text after the last '.' of the file name (not of a folder); the current extension when
// the file name has no dot.
std::string SampleExtension(const std::string& path, const std::string& current);

// ",(comma)", "|(pipe)", ";(semi-colon)", ":(colon)", "\t(tab)" (backslash and 't'), "\n(End of
// line)"; any other character as itself. An empty delimiter counts as a comma.
std::string DelimiterChoiceText(const std::string& delimiter);
// "(none)" for an empty or NUL qualifier, the double- and single-quote choices; else itself.
std::string QualifierChoiceText(const std::string& qualifier);

// The header delimiter of the Options page: TAB for a text beginning with "\t", else its first
// character; empty for an empty text.
std::string HeaderDelimiterFromText(const std::string& text);
// A field's delimiter: C escapes resolved, then cut to the first character.
std::string FieldDelimiterFromText(const std::string& text);
// A field's qualifier: "(none)" is empty, any other text its first character.
std::string QualifierFromText(const std::string& text);

// 1 "Windows(CR LF)", 2 "Unix(LF)", 3 "Macintosh(CR)", anything else 1.
int LineEndingFromText(const std::string& text);
