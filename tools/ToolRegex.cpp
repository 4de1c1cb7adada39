#include "tools/ToolRegex.h"

#include "core/Formatting.h"

bool CompileToolRegex(const std::string& text, boost::regex& out, std::string& errorText)
{
    try {
        out.assign(text, boost::regex::ECMAScript | boost::regex::no_mod_m | boost::regex::no_mod_s);
        return true;
    } catch (const boost::regex_error& e) {
        errorText = RegexErrorMessage(e.what(), RegexErrorCode(int(e.code())));
        return false;
    }
}

std::string RegexErrorMessage(const std::string& message, int code)
{
    std::string text = message;
    text += "\nError=";
    text += std::to_string(code);
    text += ", ";
    text += code >= 0 && code <= 14 ? RegexErrorText(code) : "Unrecognized error.";
    return text;
}
