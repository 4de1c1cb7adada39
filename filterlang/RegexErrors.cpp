#include "filterlang/RegexErrors.h"

#include <boost/regex/v4/error_type.hpp>

namespace bel::impl {

int RegexErrorCode(int boostErrorType)
{
    namespace rc = boost::regex_constants;
    switch (boostErrorType) {
    case rc::error_collate: return 0;
    case rc::error_ctype: return 1;
    case rc::error_escape: return 2;
    case rc::error_backref: return 3;
    case rc::error_brack: return 4;
    case rc::error_paren:
    case rc::error_right_paren: return 5;
    case rc::error_brace: return 6;
    case rc::error_badbrace: return 7;
    case rc::error_range: return 8;
    case rc::error_space: return 9;
    case rc::error_badrepeat: return 10;
    case rc::error_complexity:
    case rc::error_size: return 11;
    case rc::error_stack: return 12;
    case rc::error_bad_pattern: return 13;
    default: return 14;
    }
}

const char* RegexErrorText(int code)
{
    switch (code) {
    case 0: return "An invalid collating element was specified in a [[.name.]] block.";
    case 1: return "An invalid character class name was specified in a [[:name:]] block.";
    case 2: return "An invalid or trailing escape was encountered.";
    case 3: return "A back-reference to a non-existant marked sub-expression was encountered.";
    case 4: return "An invalid character set [...] was encountered.";
    case 5: return "Mismatched '(' and ')'.";
    case 6: return "Mismatched '{' and '}'.";
    case 7: return "Invalid contents of a {...} block.";
    case 8: return "A character range was invalid, for example [d-a].";
    case 9: return "Out of memory.";
    case 10: return "An attempt to repeat something that can not be repeated - for example a*+";
    case 11: return "The expression became too complex to handle.";
    case 12: return "Out of program stack space.";
    case 13: return "Unable to parse expressions.";
    case 14: return "Syntax error.";
    default: return "Unrecognized error.";
    }
}

} // namespace bel::impl
