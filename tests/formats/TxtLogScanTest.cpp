// The index build scans the file a window at a time; the lines it finds must be exactly those
// of the line scanner, which reads 128-byte blocks (256 for UTF-16LE) from each line's start.
// Zero bytes (units) are ordinary bytes to both: text files written elsewhere hold them.
#include "formats/TxtLog.h"
#include "formats/TxtLogEntry.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

// The lines as a plain reference: each ends after its line end (the unit 0x000A for
// UTF-16LE) or at the end of the file; a zero byte (unit) is an ordinary one.
std::vector<std::string> ReferenceLines(const std::string& bytes, bool utf16, char lineEnd)
{
    const std::size_t size = bytes.size();
    std::vector<std::string> lines;
    std::size_t c = utf16 ? 2 : 0;
    while (c < size) {
        std::size_t next = size;
        if (utf16) {
            for (std::size_t i = c; i + 2 <= size; i += 2) {
                if (bytes[i] == '\n' && bytes[i + 1] == 0) {
                    next = i + 2;
                    break;
                }
            }
        } else if (const std::size_t at = bytes.find(lineEnd, c); at != std::string::npos) {
            next = at + 1;
        }
        lines.push_back(bytes.substr(c, next - c));
        c = next;
    }
    return lines;
}

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// UTF-16LE units of the basic plane to UTF-8, up to the first zero unit.
std::string Utf8OfUnits(const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2) {
        const unsigned u = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (u == 0)
            break;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string RandomText(std::mt19937& rng, std::size_t size, unsigned nulEvery)
{
    std::string s(size, 'a');
    std::uniform_int_distribution<unsigned> pick(0, 99999);
    for (char& c : s) {
        const unsigned r = pick(rng);
        if (r < 100000 / 40)
            c = '\n';
        else if (r < 100000 / 40 + 100000 / 90)
            c = '\r';
        else if (r % nulEvery == 0)
            c = '\0';
        else
            c = static_cast<char>('b' + r % 20);
    }
    return s;
}

class TxtLogScan : public ::testing::Test {
protected:
    TempFolder folder;
    LogFileWriter writer{folder / "scan.txt"};

    void Compare(const std::string& bytes, bool utf16, const char* lineEnding, char lineEnd)
    {
        writer.Rewrite(bytes);
        TxtLog log;
        log.SetOptionValue(0, "No");
        log.SetOptionValue(1, "0");
        log.SetOptionValue(2, lineEnding);
        log.SetOptionValue(3, "1"); // a head of 1 MiB: windows cross into the buffered part
        const char* result = log.Open(writer.Path().c_str());
        ASSERT_TRUE(result == nullptr || *result == 0) << result;
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        const std::vector<std::string> expected = ReferenceLines(bytes, utf16, lineEnd);
        ASSERT_EQ(log.GetEntryCount(), expected.size());
        auto* e = static_cast<TxtLogEntry*>(log.CreateEntry());
        for (unsigned i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(log.ReadEntry(i, e, -1)) << i;
            ASSERT_EQ(e->Text(), Trimmed(utf16 ? Utf8OfUnits(expected[i]) : expected[i])) << "line " << i;
        }
        log.DeleteEntry(e);
    }
};

} // namespace

TEST_F(TxtLogScan, SingleByteTextWithZeroBytesAcrossWindows)
{
    std::mt19937 rng(20240305);
    for (unsigned nulEvery : {50u, 3000u}) {
        Compare(RandomText(rng, 3 * 1024 * 1024 + 77, nulEvery), false, "Unix(LF)", '\n');
        Compare(RandomText(rng, 1024 * 1024 + 5, nulEvery), false, "Macintosh(CR)", '\r');
    }
}

TEST_F(TxtLogScan, LinesLongerThanAWindowAndZeroBytesAtBlockEdges)
{
    std::string bytes = std::string(3 * 1024 * 1024, 'x') + "\nshort\n";
    bytes[127] = '\0'; // last byte of the first block
    bytes[128] = '\0'; // first byte of the next
    bytes += std::string(130, 'y');
    bytes[bytes.size() - 3] = '\0';
    bytes += "\nz";
    Compare(bytes, false, "Unix(LF)", '\n');
    // A zero byte in the block of a line end does not hide it.
    Compare(std::string("ab\0cd\nef\nlast", 13), false, "Unix(LF)", '\n');
    Compare(std::string(127, 'q') + std::string("\0\nnext\n", 7), false, "Unix(LF)", '\n');
}

TEST_F(TxtLogScan, Utf16WithZeroUnitsAndAnOddLastByte)
{
    std::mt19937 rng(7);
    std::string bytes = "\xFF\xFE";
    std::uniform_int_distribution<unsigned> pick(0, 999);
    for (int i = 0; i < 700000; ++i) {
        const unsigned r = pick(rng);
        const unsigned u = r < 30 ? 0x000A : r < 33 ? 0 : r < 40 ? 0x0A00 : 0x0041 + r % 26;
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    bytes += 'Z'; // half a unit
    Compare(bytes, true, "Windows(CR LF)", '\n');
}
