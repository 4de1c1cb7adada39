/*
 * Moves the column and the six search flags between a FindSettings and the profile, one section
 * per source type. Load and Save take the section name from the same helper and spell the value
 * names alike; a name changed in only one of them would leave stored choices unread.
 */
#include "view/data/FindSettings.h"

#include "platform/Profile.h"

namespace {

std::string SectionOf(const std::string& typeName)
{
    return "Sources\\" + typeName + "\\Find Settings";
}

void WriteFlag(const std::string& section, const char* name, bool value)
{
    WriteProfileString(section, name, value ? "Y" : "N");
}

} // namespace

void FindSettings::Load(const std::string& typeName)
{
    if (typeName.empty())
        return;
    const std::string section = SectionOf(typeName);
    // The fallbacks repeat the member initialisers, wrapping being the one flag that starts on, so
    // a type with nothing stored searches like a fresh FindSettings.
    column = GetProfileInt(section, "Column Index", 0);
    matchCase = GetProfileFlag(section, "Match Case", false);
    wholeWord = GetProfileFlag(section, "Match Whole Word", false);
    searchUp = GetProfileFlag(section, "Search Up", false);
    wrapSearch = GetProfileFlag(section, "Wrap Search", true);
    regularExpression = GetProfileFlag(section, "Regular Expression", false);
    booleanExpression = GetProfileFlag(section, "Boolean Expression", false);
}

void FindSettings::Save(const std::string& typeName) const
{
    if (typeName.empty())
        return;
    const std::string section = SectionOf(typeName);
    WriteProfileInt(section, "Column Index", column);
    WriteFlag(section, "Match Case", matchCase);
    WriteFlag(section, "Match Whole Word", wholeWord);
    WriteFlag(section, "Search Up", searchUp);
    WriteFlag(section, "Wrap Search", wrapSearch);
    WriteFlag(section, "Regular Expression", regularExpression);
    WriteFlag(section, "Boolean Expression", booleanExpression);
}
