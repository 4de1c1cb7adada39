#pragma once
// The pieces of the vendor's trace-filter XML that the expression nodes write for themselves:
// one tag a line, two blanks of indentation per level, attribute values in double quotes.

#include <iosfwd>
#include <string_view>

namespace bel::impl {

class IExpressionNode;

// Starts a line with that many blanks.
void WriteTraceIndent(std::ostream& out, int blanks);
// A blank, the name, '=' and the escaped value in double quotes.
void WriteTraceAttribute(std::ostream& out, std::string_view name, std::string_view value);

// The start tag of a logical operator at 2 * level blanks, its operands one level deeper and
// its end tag. element: "operator-and" or "operator-or".
void WriteTraceBinaryOperator(std::ostream& out, int level, const char* element, IExpressionNode& left,
                              IExpressionNode& right);
// operator-not around the operand.
void WriteTraceNot(std::ostream& out, int level, IExpressionNode& operand);

// The match element of a condition: the column form for a left operand shown as a column
// other than "Message", the message form otherwise. The pattern is the right operand's value,
// evaluated once. mode: "0" substring, "1" regular expression, "2" and "3" the same without
// regard to case.
void WriteTraceMatch(std::ostream& out, int level, IExpressionNode& left, IExpressionNode& right, const char* mode);

// The export error of the arithmetic and comparison operators.
[[noreturn]] void ThrowBinaryExportError(const char* operatorName);
// The export error of the prefix minus.
[[noreturn]] void ThrowNegateExportError();

} // namespace bel::impl
