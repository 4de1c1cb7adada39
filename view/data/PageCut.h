#pragma once
// The part of an entry's HTML page that a pane shows when the page is longer than the pane
// takes. A page with the anchor "gotoLineNbr" (a source file scrolled to its logged line)
// keeps its head (style sheet and first line of text) and the lines around the anchor;
// another page keeps its first lines. Cuts fall at line ends where they can and never inside
// a tag, a comment, a style sheet or script, a character reference or a UTF-8 sequence; the
// elements open where the kept lines go on are opened again, and a note says how much is shown.

#include <cstddef>
#include <string>
#include <string_view>

// "[... shown are N of M bytes]", N and M with thousands separators.
std::string ShownBytesNote(std::size_t shown, std::size_t total);

// The page itself when it holds at most limit bytes. Else at most limit bytes of it, plus the
// note and, where lines are left out between the head and the anchor's lines, the tags that
// close and open elements there.
std::string CutPage(std::string_view page, std::size_t limit);
