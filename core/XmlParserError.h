/*
 * Ties each reason number to a fixed text by its position in one table, so that code that throws
 * passes only a number and a detail. The exception keeps both; what() gives the fixed text alone,
 * while GetMessage builds a new string with the detail added.
 */
#pragma once
// The failure of an XML read: a reason number and a detail text (often the offending name).

#include <exception>
#include <iterator>
#include <string>

class XmlParserError : public std::exception {
public:
    // Each value is the index of its text in ReasonText, 0 to 22. A value inserted in the middle
    // would shift the texts of those after it, so both lists must change together.
    enum Reason {
        SyntaxError = 0,
        UnknownElement = 1,
        EndTagMismatch = 2,
        EndTagNotFound = 3,
        AttributeQuoteExpected = 4,
        EndInAttributeValue = 5,
        UnexpectedEnd = 6,
        UnsupportedProcessingInstruction = 7,
        VersionExpected = 8,
        VersionNotSupported = 9,
        DeclarationNotInProlog = 10,
        DoctypeNotInProlog = 11,
        EncodingExpected = 12,
        EncodingNotSupported = 13,
        StandaloneNotSupported = 14,
        BadCommentEnd = 15,
        UnrecognizedBangTag = 16,
        InvalidEntityReference = 17,
        EntityDelimiterNotFound = 18,
        InvalidHexDigit = 19,
        TextNotRecognized = 20,
        AttributeNotRecognized = 21,
        NullTerminatorNotFound = 22,
    };

    // Any int is accepted; a number outside the enumeration is kept as it is and reads as "Unknown
    // error".
    XmlParserError(int reason, std::string detail) : reason_(reason), detail_(std::move(detail)) {}

    // The reason's text.
    const char* what() const noexcept override { return ReasonText(reason_); }

    int GetReason() const { return reason_; }
    const std::string& GetDetail() const { return detail_; }

    // "XmlParserError: ", the reason's text and, when there is a detail, ", " and the detail.
    std::string GetMessage() const
    {
        // Reason 1 with the detail "foo" gives "XmlParserError: Unknown element, foo"; with an
        // empty detail the message ends after "element".
        std::string message = "XmlParserError: ";
        message += ReasonText(reason_);
        if (!detail_.empty()) {
            message += ", ";
            message += detail_;
        }
        return message;
    }

    // Answers a string literal, so the pointer stays valid after the exception is gone and nothing
    // is allocated, as what() needs.
    static const char* ReasonText(int reason) noexcept
    {
        static constexpr const char* Texts[] = {
            "Syntax error",
            "Unknown element",
            "Ending tag name does not match beginning tag name",
            "Ending tag not found for open element",
            "Expected quote delimiter for attribute",
            "Unexpected end of document reached while looking for attribute quote",
            "Unexpected end of document reached",
            "Unsupported processing instruction",
            "Expected xml version not found",
            "Xml version not supported",
            "Xml declaration not in prolog",
            "DOCTYPE declaration not in prolog",
            "Expected xml encoding not found",
            "Unicode encoding format not suported",
            "The value of standalone is not supported",
            "Comment tag not ending with -->",
            "Tag beginning with reserved ! character unrecognized",
            "Invalid entity reference",
            "Entity delimiter ; not found",
            "Invalid hexadecimal digit",
            "Text not recognized",
            "Attribute not recognized",
            "Null terminator not found",
        };
        // Tested before the table is read: -1 and 23 both end here. The bound follows the table's
        // own size, not the enumeration.
        if (reason < 0 || reason >= static_cast<int>(std::size(Texts)))
            return "Unknown error";
        return Texts[reason];
    }

private:
    int reason_;
    std::string detail_;
};
