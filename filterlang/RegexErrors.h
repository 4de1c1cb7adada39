#pragma once
// Regular-expression error codes of the program (0 collate ... 14 syntax) and their texts.
// Stands in until the core's text services provide RegexErrorCode and RegexErrorText.

namespace bel::impl {

// Maps a Boost.Regex error (boost::regex_constants::error_type) onto the program's codes.
int RegexErrorCode(int boostErrorType);
// The English text of a code; codes other than 0 to 14 give "Unrecognized error.".
const char* RegexErrorText(int code);

} // namespace bel::impl
