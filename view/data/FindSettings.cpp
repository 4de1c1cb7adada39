#include "view/data/FindSettings.h"

#include "platform/Profile.h"

#include <cctype>

namespace {

std::string SectionOf(const std::string& typeName)
{
    return "Sources\\" + typeName + "\\Find Settings";
}

bool ReadFlag(const std::string& section, const char* name, bool defaultValue)
{
    const std::string text = GetProfileString(section, name, defaultValue ? "Y" : "N");
    return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) == 'Y';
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
    column = GetProfileInt(section, "Column Index", 0);
    matchCase = ReadFlag(section, "Match Case", false);
    wholeWord = ReadFlag(section, "Match Whole Word", false);
    searchUp = ReadFlag(section, "Search Up", false);
    wrapSearch = ReadFlag(section, "Wrap Search", true);
    regularExpression = ReadFlag(section, "Regular Expression", false);
    booleanExpression = ReadFlag(section, "Boolean Expression", false);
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
