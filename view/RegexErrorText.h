#pragma once
// The text of the box that reports a regular expression that does not compile: the library's
// description, "\nError=", the code and the program's name for the code.

#include "core/Formatting.h"

#include <regex>
#include <string>

inline std::string RegexErrorMessage(const std::regex_error& error)
{
    const int code = static_cast<int>(error.code());
    return std::string(error.what()) + "\nError=" + std::to_string(code) + ", " + RegexErrorText(code);
}

inline constexpr const char* RegexErrorCaption = "Regular expression parsing error";
