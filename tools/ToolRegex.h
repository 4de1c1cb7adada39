#pragma once
// The tools' regular expressions: ECMAScript, case-sensitive, "^" and "$" at the beginning and
// end of the whole entry, "." not across a line end. A compile error becomes the text the
// tools show: the error's own message, "\nError=", the code and its description.

#include <boost/regex.hpp>

#include <string>

// False with the error text when the expression does not compile.
bool CompileToolRegex(const std::string& text, boost::regex& out, std::string& errorText);

// The error box's text for a code and message.
std::string RegexErrorMessage(const std::string& message, int code);
