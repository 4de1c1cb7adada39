#pragma once
// The hook that makes the HTML page the Message pane and the entry details show for a text.
//
// The page maker is the log view's MsgHtmlFormatter, which the program installs here when it
// starts (the formats cannot depend on the view). Until one is installed, FormatHtmlPage writes
// the same page without highlighting: the page head, the preformatted block, the text with "<"
// and ">" escaped and carriage returns dropped, and the page's end.

#include <ostream>
#include <string>

using HtmlPageFormatter = void (*)(const std::string& text, std::ostream& out);

// Installs the page maker (null: back to the plain page). Any thread may format meanwhile.
void SetHtmlPageFormatter(HtmlPageFormatter formatter);

void FormatHtmlPage(const std::string& text, std::ostream& out);
