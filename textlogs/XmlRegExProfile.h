#pragma once
// The regular-expression profiles: the entry types of the regular-expression parsed log, each
// a label, a colour and an expression, kept in "RegExProfiles.xml" of the user's "Varnex"
// documents folder. The list order is the order of the entry types.

#include "core/XmlElement.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

struct XmlRegExProfile final : XmlElement {
    std::string label;
    COLORREF color = 0xC00000;
    std::string regEx;

    // "label", "color" and "regEx" (any case) are taken; other attributes are ignored.
    bool OnAttribute(const char* attribute, const char* value) override;
};

struct XmlRegExProfileDoc final : XmlElement {
    // "RegExProfilesDoc" is the document itself (also nested); "RegExProfile" adds a profile.
    XmlElement* OnChildElement(const char* element) override;

    std::vector<XmlRegExProfile> profiles;
};

// The profile file's path; the reader makes the folder when it is missing.
std::string RegExProfilesPath();

// The whole file: header, root and one element per profile, lines ending in LF.
std::string RegExProfilesText(const std::vector<XmlRegExProfile>& profiles);

// Writes the file (whole, or not at all). False with "Error saving file: " ... in error.
bool WriteRegExProfiles(const std::vector<XmlRegExProfile>& profiles, std::string& error);
// Writes the file; a failure is shown in an error box. UI thread.
bool SaveRegExProfiles(const std::vector<XmlRegExProfile>& profiles);

// Reads the file and replaces profiles with its profiles. A missing file: false with error and
// profiles untouched. Any other failure: false with the text to show in error ("Error loading
// file: " ... or the parser's message), profiles untouched. Shows nothing: any thread.
bool LoadRegExProfiles(std::vector<XmlRegExProfile>& profiles, std::string& error);
// Parses the bytes of a profile file into profiles; false with the parser's message.
bool ParseRegExProfiles(const std::string& bytes, std::vector<XmlRegExProfile>& profiles, std::string& error);
