#pragma once
// A text-log profile: which lines at the start of a file hold no entries, how lines end, and
// for each field of an entry its name, how it is found in the text and how it is shown. One
// profile per "*.tlpx" file in the profile folder; each is a source type of the text-log
// plug-in. The source refers to it as FieldLog::Profile.

#include "core/XmlElement.h"

#include <string>
#include <vector>

struct TextLogFieldData final : XmlElement {
    std::string name = "<Unnamed>";
    std::string parsingMethod = "Delimited";
    std::string parsingFormat = "%FT%T%?%?%?:%?%?,";
    int parsingWidth = 10;
    int parsingBase = 0;
    std::string parsingDelimiter;
    std::string parsingTextQualifier = "\"";
    std::string parsingStartTag = "[";
    std::string parsingEndTag = "]";
    bool outputExclude = false;
    std::string outputDataType = "String";
    std::string outputFormat;
    std::string outputAlignment = "Left";

    // The thirteen attributes; any other refuses the file.
    bool OnAttribute(const char* attribute, const char* value) override;
};

class TextLogProfile final : public XmlElement {
public:
    using FieldData = TextLogFieldData;

    TextLogProfile() { fields.reserve(512); }

    // Writes this profile as the only one of its file in the profile folder, replacing a file
    // of the same name. False with "Error saving file: ..." in error when it cannot be written.
    bool Save(std::string& error) const;
    // Copies the first profile of the named profile's file into out (left as it is when the file
    // holds none). False with error set when the file cannot be read or parsed; a missing
    // file leaves error as it is.
    static bool Load(std::string name, TextLogProfile& out, std::string& error);

    // The nine attributes; others are ignored.
    bool OnAttribute(const char* attribute, const char* value) override;
    // "Field" adds a field.
    XmlElement* OnChildElement(const char* element) override;

    std::string logSourceName;
    std::string sampleFile;
    std::string extension;
    int textLineEndings = 0;
    int linesToSample = 64;
    int ignoreFirstNLines = 0;
    std::string lineCommentPrefix;
    bool isFirstLineHeader = false;
    std::string headerDelimiter;
    std::vector<FieldData> fields;
};

// The root handler of a profile file.
class TextLogProfiles final : public XmlElement {
public:
    // "Profile" adds a profile; "TextLogProfiles" is the root itself (also nested).
    XmlElement* OnChildElement(const char* element) override;

    std::vector<TextLogProfile> profiles;
};

// The "Varnex" folder of the user's documents folder (no trailing separator), made when missing.
std::string VarnexDocumentsFolder();

// The profile folder, "Varnex/Text Log Profiles/" in the user's documents folder, with its
// trailing separator; missing folders are made (a folder that cannot be made shows later as a
// file that cannot be written).
std::string TextLogProfileFolder();

// The file name of a profile: its name without the characters Windows forbids in file names,
// and ".tlpx"; "default.tlpx" for an empty name.
std::string TextLogProfileFileName(const std::string& logSourceName);

// The whole profile file: header, root and the profiles, lines ending in LF (the writer turns
// them into CR LF).
std::string TextLogProfileText(const std::vector<TextLogProfile>& profiles);

// Parses the bytes of a profile file; false with the parser's message in error.
bool ParseTextLogProfiles(const std::string& bytes, std::vector<TextLogProfile>& out, std::string& error);

// Reads one profile file and appends its profiles to out. False with error set ("Error loading
// file: " ...) when it cannot be read, or with the parser's message when it does not parse;
// false with error untouched when it does not exist.
bool LoadTextLogProfileFile(const std::string& path, std::vector<TextLogProfile>& out, std::string& error);

// The "*.tlpx" files of the profile folder in file-name order.
std::vector<std::string> TextLogProfilePaths();

// Appends the profiles of every "*.tlpx" file of the profile folder, the files in file-name
// order; a file that fails is shown in its own error box and skipped. UI thread.
void LoadTextLogProfiles(std::vector<TextLogProfile>& out);
