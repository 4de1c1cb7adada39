#include "formats/EntryPageHook.h"

#include <atomic>

namespace {

std::atomic<HtmlPageFormatter> installed{nullptr};

void PlainPage(const std::string& text, std::ostream& out)
{
    out << "<html>\n<head><style type='text/css'>.u{color:#ff4f01;}.i{color:#cc252c;}.m{color:#bb8c32;}"
           ".n{color:#800080;}.s{color:#008080;}.k{color:#0000ff;}.p{color:#0000ff;}"
           ".h{color:black;background-color:yellow;}</style></head>\n"
           "<body link='#0000ff' vlink='#0000ff' bgcolor='#ffffff'>"
        << "<pre style='word-wrap:break-word;'>\n";
    for (char c : text) {
        if (c == '<')
            out << "&lt;";
        else if (c == '>')
            out << "&gt;";
        else if (c != '\r')
            out << c;
    }
    out << "\n</pre></body>\n";
}

} // namespace

void SetHtmlPageFormatter(HtmlPageFormatter formatter)
{
    installed.store(formatter);
}

void FormatHtmlPage(const std::string& text, std::ostream& out)
{
    if (const HtmlPageFormatter formatter = installed.load())
        formatter(text, out);
    else
        PlainPage(text, out);
}
