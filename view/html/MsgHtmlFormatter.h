#pragma once
// Turns the plain text of a log message into a small HTML page: line breaks survive (a
// preformatted block that wraps), "<" and ">" are escaped, carriage returns dropped, and
// recognisable tokens are coloured by class: links, GUIDs, IP and MAC addresses, numbers,
// quoted strings, month and day names, operators; a run without blanks between two backspace
// characters is bold, a tab two blanks. A formatter only reads its compiled patterns, so one
// may serve any number of threads at once.

#include <boost/regex.hpp>

#include <ostream>
#include <string>

class MsgHtmlFormatter {
public:
    MsgHtmlFormatter();

    // Writes the page for text; neither clears nor flushes out.
    void Format(const std::string& text, std::ostream& out) const;
    std::string Format(const std::string& text) const;

    // The program's formatter, made on first use (the view installs it as the sources' page
    // maker, InstallMsgHtmlFormatter).
    static const MsgHtmlFormatter& Instance();

private:
    void Highlight(const std::string& escaped, std::ostream& out) const;
    // Writes the highlighted text from begin on; copied: how far the text has been written.
    void HighlightFrom(const char* begin, const char* end, const char*& copied, std::ostream& out) const;

    boost::regex highlight_;
};
