// The row scanners find where rows end while the index is built, a window of the file at a
// time; the tokenizers read the fields of one row. Both must agree on where a row ends, however
// the file is cut into windows.
#include "formats/RowScanner.h"
#include "formats/CsvTokenizer.h"
#include "formats/W3CTokenizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Offsets = std::vector<std::uint64_t>;

// Row starts found by feeding the bytes in pieces of the given sizes (cycled), with a last row
// that runs to the end of the data.
Offsets ScanInPieces(RowScanner& scanner, const std::string& bytes, const std::vector<std::size_t>& pieces)
{
    Offsets rows;
    scanner.Start(0);
    std::size_t pos = 0;
    for (std::size_t k = 0; pos < bytes.size(); ++k) {
        const std::size_t n = std::min(pieces[k % pieces.size()], bytes.size() - pos);
        scanner.Feed(bytes.data() + pos, n, pos, rows);
        pos += n;
    }
    if (scanner.HasPartialRow(bytes.size()))
        rows.push_back(scanner.RowStart());
    return rows;
}

// Row starts as the tokenizer reads rows: each row ends where reading its fields stops at a
// line end, or at the end of the data.
Offsets CsvReference(const std::string& bytes, char q, char d, char c)
{
    Offsets rows;
    std::size_t start = 0;
    while (start < bytes.size()) {
        rows.push_back(start);
        CsvTokenizer tokenizer(bytes.data() + start, bytes.size() - start, q, d, c);
        std::string field;
        char end;
        do
            end = tokenizer.ReadField(field);
        while (end != 0 && end != c);
        if (end == 0)
            break;
        start = static_cast<std::size_t>(tokenizer.Position() - bytes.data());
    }
    return rows;
}

Offsets W3CReference(const std::string& bytes, char c)
{
    Offsets rows;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Skip "#" lines; with no data line after them there is no row.
        std::size_t p = start;
        while (p < bytes.size() && bytes[p] == '#') {
            const std::size_t e = bytes.find(c, p);
            p = e == std::string::npos ? bytes.size() : e + 1;
        }
        if (p >= bytes.size())
            break;
        rows.push_back(start);
        std::string field;
        // The row ends with the first prefix of the data line whose fields end at a line end.
        std::size_t end = bytes.size();
        for (std::size_t n = 1; n <= bytes.size() - p; ++n) {
            std::string copy = bytes.substr(p, n);
            W3CTokenizer prefix(copy.data(), copy.size(), c);
            W3CTokenizer::End e;
            do
                e = prefix.ReadField(field);
            while (e == W3CTokenizer::End::Separator);
            if (e == W3CTokenizer::End::LineEnd) {
                end = p + n;
                break;
            }
        }
        start = end;
    }
    return rows;
}

std::string RandomText(std::mt19937& rng, const std::string& alphabet, std::size_t size)
{
    std::string s;
    for (std::size_t i = 0; i < size; ++i)
        s += alphabet[rng() % alphabet.size()];
    return s;
}

} // namespace

TEST(RowScanner, LineRowsEndAtTheLineEndAndTheLastRunsToTheEnd)
{
    LineRowScanner scanner('\n');
    EXPECT_EQ(ScanInPieces(scanner, "a\tb\nc\n\nd", {3}), (Offsets{0, 4, 6, 7}));
    EXPECT_EQ(ScanInPieces(scanner, "a\n", {1}), (Offsets{0}));
    EXPECT_EQ(ScanInPieces(scanner, std::string("a\0b\nc", 5), {2}), (Offsets{0, 4})) << "a zero byte is data";
    LineRowScanner mac('\r');
    EXPECT_EQ(ScanInPieces(mac, "a\r\nb\r\n", {64}), (Offsets{0, 2, 5}));
}

TEST(RowScanner, CsvRowsEndAtTheFirstLineEndOutsideQualifiers)
{
    struct Case {
        const char* name;
        std::string bytes;
        char delimiter;
        Offsets rows;
    };
    const Case cases[] = {
        {"plain rows", "a,b\nc,d\n", ',', {0, 4}},
        {"short row keeps to its line", "a\nb,c,d\n", ',', {0, 2}},
        {"line end inside qualifiers", "\"x\ny\",z\nw\n", ',', {0, 8}},
        {"doubled qualifier", "\"a\"\"\n\",b\nc\n", ',', {0, 9}},
        {"qualifier inside a value is a byte", "a\"b\nc\n", ',', {0, 4}},
        {"blanks after the closing qualifier", "\"a\" \r\nb\n", ',', {0, 6}},
        {"a qualifier after the terminating byte opens a field", "\"a\"x\"\nb\"\nc\n", ',', {0, 9}},
        {"tab delimiter after a qualifier", "\"a\"\t\"b\nc\"\nd\n", '\t', {0, 10}},
        {"unclosed qualifier runs to the end", "a,\"b\nc\nd", ',', {0}},
        {"last row without a line end", "a\nb", ',', {0, 2}},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
            CsvRowScanner scanner('"', c.delimiter, '\n');
            EXPECT_EQ(ScanInPieces(scanner, c.bytes, {piece}), c.rows) << c.name << ", pieces of " << piece;
        }
        EXPECT_EQ(CsvReference(c.bytes, '"', c.delimiter, '\n'), c.rows) << c.name << " (tokenizer)";
    }
}

TEST(RowScanner, W3CEntriesTakeTheirCommentLinesAndEndAtTheLineEnd)
{
    struct Case {
        const char* name;
        std::string bytes;
        Offsets rows;
    };
    const Case cases[] = {
        {"plain entries", "a b\nc d\n", {0, 4}},
        {"comment lines belong to the next entry", "a\n#x\n#y\nb\nc\n", {0, 2, 10}},
        {"comment lines at the end are no entry", "a\n#x\n", {0}},
        {"a comment line cut short is no entry", "a\n#x", {0}},
        {"quoted line end", "\"a\nb\" c\nd\n", {0, 8}},
        {"quote inside a value", "a\"b\nc\n", {0, 4}},
        {"quote after blanks opens a field", "a  \"b\nc\"\nd\n", {0, 9}},
        {"byte after the closing quote", "\"a\"\"\" \"b\nc\"\n", {0}},
        {"last entry without a line end", "a b\nc d", {0, 4}},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{1000}}) {
            W3CRowScanner scanner('\n');
            EXPECT_EQ(ScanInPieces(scanner, c.bytes, {piece}), c.rows) << c.name << ", pieces of " << piece;
        }
        EXPECT_EQ(W3CReference(c.bytes, '\n'), c.rows) << c.name << " (tokenizer)";
    }
}

TEST(RowScanner, RandomTextIsCutAsTheTokenizersReadIt)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const std::string csv = RandomText(rng, "ab,\"\n \r\t", 1 + rng() % 120);
        const char delimiter = round % 2 ? ',' : '\t';
        const Offsets expected = CsvReference(csv, '"', delimiter, '\n');
        std::vector<std::size_t> pieces{1 + rng() % 7, 1 + rng() % 13, 1 + rng() % 40};
        CsvRowScanner csvScanner('"', delimiter, '\n');
        EXPECT_EQ(ScanInPieces(csvScanner, csv, pieces), expected) << "csv: " << csv;

        const std::string w3c = RandomText(rng, "ab #\"\n\t\r", 1 + rng() % 120);
        W3CRowScanner w3cScanner('\n');
        EXPECT_EQ(ScanInPieces(w3cScanner, w3c, pieces), W3CReference(w3c, '\n')) << "w3c: " << w3c;
    }
}
