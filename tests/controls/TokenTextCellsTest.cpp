// The cells of the token text viewer: what each byte shows as, and the way back to the bytes.

#include "controls/TokenTextCells.h"

#include <gtest/gtest.h>

namespace {

TEST(TokenTextCells, EachByteOneCellTabsThreeLinesByLineFeeds)
{
    TokenTextCells cells;
    cells.Assign("a\tb\n\x80\x01\xe9z\n");
    EXPECT_EQ(cells.Shown(), "a   b\n\xe2\x82\xac \xc3\xa9z\n"); // euro sign, blank control, e acute
    EXPECT_EQ(cells.LineCount(), 3u);
    EXPECT_EQ(cells.Line(0), "a\tb");
    EXPECT_EQ(cells.Line(1), "\x80\x01\xe9z");
    EXPECT_EQ(cells.Line(2), "");
    EXPECT_EQ(cells.LineCells(0), 5u);
    EXPECT_EQ(cells.LineCells(1), 4u);
    EXPECT_EQ(cells.LineStart(1), 4u);

    // Byte -> shown position, and back; inside a tab's cells to the nearer side.
    const std::pair<std::size_t, std::size_t> byteAt[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {9, 5}, {10, 6}, {11, 7}, {13, 8}, {14, 9}, {99, 9},
    };
    for (const auto& [shown, byte] : byteAt)
        EXPECT_EQ(cells.ByteAt(shown), byte) << "shown position " << shown;
    EXPECT_EQ(cells.ShownPosition(2), 4u);
    EXPECT_EQ(cells.ShownPosition(5), 9u);
    EXPECT_EQ(cells.ShownPosition(9), cells.Shown().size());
}

TEST(TokenTextCells, CopyTextJoinsTheTextsOwnLinesWithCrLf)
{
    TokenTextCells cells;
    cells.Assign("one\ttwo\nthree\n\nfour");
    EXPECT_EQ(cells.CopyText(2, 10), "e\ttwo\r\nth");
    EXPECT_EQ(cells.CopyText(0, 999), "one\ttwo\r\nthree\r\n\r\nfour");
    EXPECT_EQ(cells.CopyText(5, 5), "");
    EXPECT_EQ(AnsiToUtf8("\x80\t\xe9\r\n"), "\xe2\x82\xac\t\xc3\xa9\r\n");
}

TEST(TokenTextCells, EmptyText)
{
    TokenTextCells cells;
    cells.Assign("");
    EXPECT_EQ(cells.Shown(), "");
    EXPECT_EQ(cells.LineCount(), 1u);
    EXPECT_EQ(cells.LineCells(0), 0u);
    EXPECT_EQ(cells.ByteAt(5), 0u);
    EXPECT_EQ(cells.CopyText(0, 3), "");
}

} // namespace
