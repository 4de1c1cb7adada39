#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include <cstdio>
#include <string>

namespace {

// A source page as the vendor entries make them: style sheet, path line, numbered lines, a
// block comment over several lines and the marked line.
std::string SourcePage(int lines, int marked)
{
    std::string page = "<html>\n<head>\n  <title>source</title>\n     <style type='text/css'>\n"
                       "        .l {color:black; background-color:#eeeeee;}\n        .c {color:#008800;}\n"
                       "        .highlight {color:black; background-color:yellow;}\n     </style>\n</head>\n"
                       "<body link='#0000ff' vlink='#800080' bgcolor='#ffffff'>\n<pre>\n"
                       "<a href=#gotoLineNbr>/src/a.cpp(" +
                       std::to_string(marked) + ")</a><br/>\n";
    for (int i = 1; i <= lines; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d:", i);
        if (i == marked)
            page += "<a name='gotoLineNbr'></a><span class='highlight'>" + std::string(number) + "int m;\n</span>";
        else if (i == marked - 6)
            page += "<span class='l'>" + std::string(number) + "</span><i class='c'>/* a\n";
        else if (i == marked - 2)
            page += std::string(number) + " */</i>\n";
        else
            page += "<span class='l'>" + std::string(number) + "</span>int v &lt;= " + std::to_string(i) + ";\n";
    }
    return page + "\n</pre>\n</body>\n";
}

} // namespace

// The first byte gives the limit (16 + 8 x byte), the rest is the page.
FUZZ_SEEDS(page_cut)
{
    fuzzseeds::WriteSeed(folder / "source", std::string(1, '\x40') + SourcePage(40, 30));
    fuzzseeds::WriteSeed(folder / "source-end", std::string(1, '\x20') + SourcePage(30, 29));
    fuzzseeds::WriteSeed(folder / "message",
                         std::string(1, '\x02') +
                             "<html>\n<head><style type='text/css'>.n{color:#800080;}</style></head>\n"
                             "<body><pre style='word-wrap:break-word;'>\nline <span class='n'>1</span>\n"
                             "line &lt;2&gt; &amp; more\nline caf\xC3\xA9 3\n</pre></body>\n");
    fuzzseeds::WriteSeed(folder / "lists", std::string(1, '\x04') +
                                               "<body><p>T</p>\n<style>.x{color:red}</style><ul><li class=x>a\n"
                                               "<li>b\n<li><b>c\nd\ne\nf\n<span id=gotoLineNbr>g</span>\nh\ni\nj\n"
                                               "k\nl\nm\nn\no\np\nq\n</b></ul></body>");
}
