// The vendor entries' details pages: thread, time and number pages, the source file look-up
// with its report, and the RarIvi differences.

#include "vendorplugin/VendorPages.h"
#include "QorvTestSupport.h"
#include "platform/AsciiText.h"
#include "platform/Time.h"
#include "vendorplugin/RarIvi.h"
#include "vendorplugin/RarIviLine.h"

#include <filesystem>
#include <sstream>

using namespace testqorv;
using qorvtest::OpenLog;
using vendor::SourceFlavour;

namespace {

// 2009-03-04 12:34:56.789 UTC, a Wednesday.
std::uint64_t Wednesday()
{
    return FileTimeToU64(UnixTimeToFileTime(1236170096, 789000000));
}

// A directory as the look-up writes it into its report.
std::string Normalised(const std::string& path)
{
    std::string out = path;
    for (char& c : out)
        c = c == '/' ? '\\' : LowerAscii(c);
    return out;
}

struct SourceTree {
    testhelpers::TempFolder folder;
    std::string root = folder.Path();

    void Add(const std::string& relative, const std::string& text = "int x;\n")
    {
        const std::string path = root + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testhelpers::TempFolder::Write(path, text);
    }
    std::string Dir(const std::string& relative) const { return root + "/" + relative + "\\"; }
};

bool IsSourcePage(const std::string& page, const std::string& shownPath)
{
    return page.find("<a href=#gotoLineNbr>" + shownPath + "(") != std::string::npos;
}

} // namespace

TEST(VendorPages, ThreadAndNumberTexts)
{
    EXPECT_EQ(vendor::ThreadPageText("worker", 26), "Thread Name: worker\n\nThread ID:\n  Dec: 26\n  Hex: 0x1a");
    EXPECT_EQ(vendor::ThreadPageText("", 0), "Thread Name: \n\nThread ID:\n  Dec: 0\n  Hex: 0");
    EXPECT_EQ(vendor::NumberPageText(255), "Dec: 255\nHex: 0xff");
}

TEST(VendorPages, TimeTextByBias)
{
    struct Case {
        std::uint64_t time;
        std::int32_t bias;
        const char* text;
    };
    const Case cases[] = {
        {Wednesday(), 0, "Date: Wednesday, March 04, 2009\nTime: 12:34:56.789 UTC\n\nSequence Number: 7"},
        {Wednesday(), 300, "Date: Wednesday, March 04, 2009\nTime: 07:34:56.789 UTC-5\n\nSequence Number: 7"},
        {Wednesday(), -60, "Date: Wednesday, March 04, 2009\nTime: 13:34:56.789 UTC+1\n\nSequence Number: 7"},
        {Wednesday(), 30, "Date: Wednesday, March 04, 2009\nTime: 12:04:56.789 UTC-0\n\nSequence Number: 7"},
        // A local time before the epoch of the ticks counts as 0.
        {1000, 300, "Date: Monday, January 01, 1601\nTime: 00:00:00.000 UTC-5\n\nSequence Number: 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vendor::TimePageText(c.time, c.bias, 7), c.text) << c.bias;
}

TEST(VendorPages, QorvEntryPagesByColumn)
{
    OpenLog open(LogFile(3, -60).Bytes());
    QORVLogEntry& entry = *open.entry;
    entry.threadId = 26;
    entry.threadName = "worker";
    entry.time = Wednesday();
    entry.sequence = 42;
    entry.text = "a <b>";
    entry.fileName = "";

    EXPECT_NE(std::string(entry.GetColumnHtml(1)).find("Thread Name: worker\n\nThread ID:\n  Dec: 26\n  Hex: 0x1a"),
              std::string::npos);
    EXPECT_NE(std::string(entry.GetColumnHtml(2)).find("Time: 13:34:56.789 UTC+1\n\nSequence Number: 42"),
              std::string::npos);
    EXPECT_NE(std::string(entry.GetColumnHtml(0)).find("a &lt;b&gt;"), std::string::npos);
    EXPECT_STREQ(entry.GetColumnHtml(4), "");

    // An entry never read still has its pages.
    std::unique_ptr<QORVLogEntry> fresh{static_cast<QORVLogEntry*>(open.source->CreateEntry())};
    EXPECT_NE(std::string(fresh->GetColumnHtml(2)).find("Date: Monday, January 01, 1601"), std::string::npos);
}

TEST(VendorPages, FirstTryMatchesWithoutRegardToCaseAndShowsTheRealPath)
{
    SourceTree tree;
    tree.Add("src/App/Main.cpp");
    std::string directory = tree.Dir("src");
    std::ostringstream report;
    EXPECT_TRUE(vendor::FindSourceFile(directory, report, "\\APP/main.CPP"));
    EXPECT_EQ(directory, tree.root + "/src/App/Main.cpp");
    EXPECT_EQ(report.str(), "");
}

TEST(VendorPages, SecondTryFromTheDirectorysLastFolder)
{
    SourceTree tree;
    tree.Add("work/proj/src/a.cpp");
    std::string directory = tree.Dir("work/proj");
    std::ostringstream report;
    EXPECT_TRUE(vendor::FindSourceFile(directory, report, "/build/agent/proj/src/a.cpp"));
    EXPECT_EQ(directory, tree.root + "/work/proj/src/a.cpp");
    const std::string dir = Normalised(tree.Dir("work/proj"));
    EXPECT_EQ(report.str(), "    \x08" + dir + "\x08" + "build\\agent\\proj\\src\\a.cpp\n");
}

TEST(VendorPages, ReportLinesOfBothTries)
{
    SourceTree tree;
    const std::string dir = Normalised(tree.Dir("work/proj"));
    const std::string parent = Normalised(tree.root + "/work/");
    struct Case {
        SourceFlavour flavour;
        std::string expected;
    };
    const Case cases[] = {
        {SourceFlavour::QORV, "    \x08" + dir + "\x08" + "x\\proj\\b.cpp\n    \x08" + parent + "\x08proj\\b.cpp\n"},
        // RarIvi: five blanks, and the first try keeps the name as logged.
        {SourceFlavour::RarIvi, "     \x08" + dir + "\x08" + "X/proj/B.cpp\n     \x08" + parent + "\x08proj\\b.cpp\n"},
    };
    for (const Case& c : cases) {
        std::string directory = tree.Dir("work/proj");
        std::ostringstream report;
        EXPECT_FALSE(vendor::FindSourceFile(directory, report, "X/proj/B.cpp", c.flavour));
        EXPECT_EQ(report.str(), c.expected);
    }
    // The directory's last folder is not in the name: no second try.
    std::string directory = tree.Dir("work/proj");
    std::ostringstream report;
    EXPECT_FALSE(vendor::FindSourceFile(directory, report, "other/b.cpp"));
    EXPECT_EQ(report.str(), "    \x08" + dir + "\x08other\\b.cpp\n");
}

TEST(VendorPages, ParentComponentsAreNeverTried)
{
    SourceTree tree;
    tree.Add("secret.txt");
    tree.Add("src/proj/a.cpp");
    for (const char* name : {"..\\secret.txt", "/../secret.txt", "proj/../../secret.txt", "a/../proj/a.cpp"}) {
        std::string directory = tree.Dir("src");
        std::ostringstream report;
        EXPECT_FALSE(vendor::FindSourceFile(directory, report, name)) << name;
    }
    // The second try neither.
    std::string directory = tree.Dir("src/proj");
    std::ostringstream report;
    EXPECT_FALSE(vendor::FindSourceFile(directory, report, "proj/../../secret.txt"));
}

TEST(VendorPages, SourcePageFromTheFirstDirectoryThatHoldsTheFile)
{
    SourceTree tree;
    tree.Add("other/A.cpp", "int a;\nint b;\n");
    const std::string page =
        vendor::SourcePage("\\a.cpp", 2, {tree.Dir("src"), tree.Dir("Other")}, SourceFlavour::QORV);
    EXPECT_TRUE(IsSourcePage(page, tree.root + "/other/A.cpp")) << page;
    EXPECT_EQ(page.find("not found"), std::string::npos);
    EXPECT_NE(page.find("<a name='gotoLineNbr'></a><span class='highlight'>0002:int b;\n</span>"), std::string::npos);
}

TEST(VendorPages, NotFoundPages)
{
    SourceTree tree;
    const std::string change =
        "\n\nTo change the directories searched go to File\\Options from the main menu and select Source Directories.";
    const std::string dir = Normalised(tree.Dir("src dir"));

    const std::string report = vendor::SourcePage("a.cpp", 1, {tree.Dir("src dir")}, SourceFlavour::QORV);
    // The directory with its blank stays between its marks.
    EXPECT_NE(report.find("\"a.cpp\" not found.\n\nFull paths searched:\n    \x08" + dir + "\x08" + "a.cpp\n" + change),
              std::string::npos)
        << report;

    EXPECT_NE(vendor::SourcePage("a.cpp", 1, {}, SourceFlavour::QORV)
                  .find("\"a.cpp\" not found.\n\nNo source directories configured.  To setup, go to "
                        "View\\Options\\Log Sources\\QORV Log File\\and select Source Directories."),
              std::string::npos);
    EXPECT_NE(vendor::SourcePage("a.cpp", 1, {}, SourceFlavour::RarIvi)
                  .find("\"a.cpp\" not found.\n\nNo source directories configured.  To setup, go to File\\Options "
                        "from the main menu and select Source Directories."),
              std::string::npos);
    // A '$' name has no page of its own for an empty list.
    EXPECT_NE(vendor::SourcePage("$Header: a.cpp#2 $", 1, {}, SourceFlavour::QORV)
                  .find("\"$Header: a.cpp#2 $\" not found.\n\nFull paths searched:\n" + change),
              std::string::npos);
    EXPECT_EQ(vendor::SourcePage("", 1, {tree.Dir("src")}, SourceFlavour::QORV), "");
}

TEST(VendorPages, KeywordNamesAreLookedUpByTheirDepotPath)
{
    SourceTree tree;
    tree.Add("depot/x/a.cpp");
    tree.Add("b.cpp");
    EXPECT_TRUE(IsSourcePage(vendor::SourcePage("$Id: //depot/x/a.cpp#3 $", 1, {tree.Dir("")}, SourceFlavour::QORV),
                             tree.root + "/depot/x/a.cpp"));
    // Without "$Id: /" the name is only cut at its last '#'.
    const std::string page = vendor::SourcePage("$b.cpp#4", 1, {tree.Dir("")}, SourceFlavour::QORV);
    EXPECT_NE(page.find("\x08$b.cpp\n"), std::string::npos) << page;
}

TEST(VendorPages, QorvEntryFilePageUsesTheSourceDirectories)
{
    SourceTree tree;
    tree.Add("src/a.cpp", "x\ny\n");
    OpenLog open(LogFile(3).Bytes());
    open.source->SetOptionValue(6, (tree.root + "/src").c_str());
    open.entry->fileName = "d:\\build\\src\\A.CPP";
    open.entry->line = 2;
    // The directory's last folder "src" leads the second try.
    EXPECT_TRUE(IsSourcePage(open.entry->GetColumnHtml(4), tree.root + "/src/a.cpp")) << open.entry->GetColumnHtml(4);
}

TEST(VendorPages, RarIviEntryPages)
{
    SourceTree tree;
    tree.Add("src/a.cpp");
    RarIvi source;
    source.SetOptionValue(5, (tree.root + "/src").c_str());
    std::unique_ptr<RarIviLine> entry{static_cast<RarIviLine*>(source.CreateEntry())};
    entry->context[0] = 255;
    entry->threadId = 0x1a;
    entry->time = Wednesday() + 1234;

    EXPECT_NE(std::string(entry->GetColumnHtml(7)).find("Dec: 255\nHex: 0xff"), std::string::npos);
    EXPECT_NE(std::string(entry->GetColumnHtml(14)).find("Dec: 0\nHex: 0"), std::string::npos);
    EXPECT_NE(std::string(entry->GetColumnHtml(20)).find("Dec: 0\nHex: 0"), std::string::npos);
    EXPECT_NE(std::string(entry->GetColumnHtml(1)).find("Thread Name: 1a\n\nThread ID:\n  Dec: 26\n  Hex: 0x1a"),
              std::string::npos);
    EXPECT_NE(std::string(entry->GetColumnHtml(2)).find("Time: 12:34:56.789 UTC\n\nSequence Number: 1234"),
              std::string::npos);
    EXPECT_STREQ(entry->GetColumnHtml(4), "");
    entry->fileName = "/A.cpp";
    EXPECT_TRUE(IsSourcePage(entry->GetColumnHtml(4), tree.root + "/src/a.cpp"));
}
