/*
 * Checks a sample file and converts between the texts shown in the wizard's grids and the short
 * values a profile holds. The choice-text functions lead from the stored character to the display
 * text, and the from-text functions lead back. None of them keeps state, so they can be called in
 * any order.
 */
#include "app/WizardTextLogRules.h"

#include "core/Formatting.h"
#include "core/TextFile.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Stored character first, display text second. Each display text starts with the character or its
// C escape, which is what lets FieldDelimiterFromText recover it.
constexpr const char* DelimiterChoices[][2] = {
    {"\t", "\\t(tab)"}, {"\n", "\\n(End of line)"}, {",", ",(comma)"},
    {":", ":(colon)"},  {";", ";(semi-colon)"},     {"|", "|(pipe)"},
};

} // namespace

// Stops at the first failed check. Only a failed open leaves focusEdit false.
SampleCheck CheckSampleFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {"Can't open file.", false};
    ::close(fd);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {"Can't access file.", true};
    TextFile file(path);
    if (!file.Probe())
        return {"File contains unknown attributes.", true};
    if (file.GetEncoding() == TextEncoding::Binary)
        return {"File contains binary data which is not supported.  Please select a text file.", true};
    if (file.GetEncoding() != TextEncoding::Ascii)
        return {std::string("File contains a text encoding, ") + file.GetEncodingName() + ", that is not supported.",
                true};
    return {};
}

std::string SampleExtension(const std::string& path, const std::string& current)
{
    // Cutting the folder off first keeps its dots out: "logs.d/app" returns current, not "d/app".
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? current : name.substr(dot + 1);
}

std::string DelimiterChoiceText(const std::string& delimiter)
{
    const std::string key = delimiter.empty() ? std::string(",") : delimiter;
    for (const auto& choice : DelimiterChoices)
        if (key == choice[0])
            return choice[1];
    return delimiter;
}

std::string QualifierChoiceText(const std::string& qualifier)
{
    if (qualifier.empty() || qualifier[0] == '\0')
        return "(none)";
    if (qualifier == "\"")
        return "\"(double quote)";
    if (qualifier == "'")
        return "'(single quote)";
    return qualifier;
}

std::string HeaderDelimiterFromText(const std::string& text)
{
    if (text.size() >= 2 && text[0] == '\\' && text[1] == 't')
        return "\t";
    return text.substr(0, text.empty() ? 0 : 1);
}

std::string FieldDelimiterFromText(const std::string& text)
{
    // Escapes are resolved before the cut; otherwise "\t(tab)" would shrink to a backslash.
    std::string plain = UnescapeC(text);
    if (!plain.empty())
        plain.resize(1);
    return plain;
}

std::string QualifierFromText(const std::string& text)
{
    if (text == "(none)")
        return {};
    return text.substr(0, text.empty() ? 0 : 1);
}

int LineEndingFromText(const std::string& text)
{
    if (text == "Unix(LF)")
        return 2;
    if (text == "Macintosh(CR)")
        return 3;
    return 1;
}
