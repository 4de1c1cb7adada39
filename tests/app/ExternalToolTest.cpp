// External tools: macros, the argument vector, starting programs, the stored list and the
// tools seeded on the first start.

#include "AppTestSupport.h"

#include "app/ExternalTool.h"
#include "app/ExternalToolList.h"
#include "helpers/ScopedEnv.h"
#include "helpers/TempFolder.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using testhelpers::TempFolder;

namespace {

// A file that cannot be opened gives an empty list, since the first getline fails at once. A line
// break at the end of the file adds no empty last line.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Waits for the recorder to have written its file (a tool still running is not waited for);
// the file appears whole. The deadline only guards against a recorder that never ran.
std::vector<std::string> WaitForRecord(const std::string& path)
{
    // The steady clock is used because a change of the system time can neither shorten nor stretch
    // the wait. If the deadline passes, the missing file reads as no lines, and the caller's
    // comparison fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadLines(path);
}

// Puts a copy of the argument recorder at the given path, so that a search finds a program under
// that name. An existing file is replaced, and a failed copy ends the test with an exception.
void MakeProgram(const std::string& path)
{
    std::filesystem::copy_file(VARNEX_ARGV_RECORDER, path, std::filesystem::copy_options::overwrite_existing);
    // The owner gets the right to read, write and execute, so the copy can count as a program
    // whatever mode the source file had.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

} // namespace

TEST(ToolMacros, ValuesOfAPathAndNoSelection)
{
    struct Case {
        std::string path;
        std::string fileName;
        std::string folder;
        std::string extension;
    };
    // Both kinds of slash separate folders, and the extension starts after the last dot, so
    // "app.trace.log" gives "log". A folder cut from the path loses its final slash, while a path
    // without a folder, or an empty one, takes the second argument exactly as given: "/recent/".
    const Case cases[] = {
        {"C:\\logs\\app.trace.log", "app.trace.log", "C:\\logs", "log"},
        {"/var/log/app.trace.log", "app.trace.log", "/var/log", "log"},
        {"/var/log/noext", "noext", "/var/log", ""},
        {"plain.txt", "plain.txt", "/recent/", "txt"},
        {"", "", "/recent/", ""},
    };
    for (const Case& c : cases) {
        const ToolMacroValues v = MakeToolMacroValues(c.path, "/recent/", "", "", 0, 0);
        EXPECT_EQ(v.file, c.path);
        EXPECT_EQ(v.fileName, c.fileName) << c.path;
        EXPECT_EQ(v.path, c.folder) << c.path;
        EXPECT_EQ(v.extension, c.extension) << c.path;
        // Entry numbers without a selection expand to "0", not to nothing, whereas an empty time
        // stamp stays empty.
        EXPECT_EQ(v.firstEntryNbr, "0");
        EXPECT_EQ(v.lastEntryNbr, "0");
        EXPECT_EQ(v.firstTimeStamp, "");
    }
}

TEST(ToolMacros, EveryMacroWithAndWithoutParentheses)
{
    const ToolMacroValues v = MakeToolMacroValues("/logs/a b.log", "", "10:00:01", "10:00:09", 12, 3456);
    struct Case {
        const char* text;
        const char* expanded;
    };
    // The longer name has to win where one macro begins with another: "%FileName" must not become
    // the value of "%File" followed by "Name". A percent sign with no macro behind it stays, so in
    // "%%File%" the first and the last sign survive around the path.
    const Case cases[] = {
        {"%File", "/logs/a b.log"},
        {"%(File)", "/logs/a b.log"},
        {"%FileName", "a b.log"},
        {"%(FileName)", "a b.log"},
        {"%Path/x", "/logs/x"},
        {"%(Extension)", "log"},
        {"%FirstTimeStamp-%(LastTimeStamp)", "10:00:01-10:00:09"},
        {"%(FirstEntryNbr)..%LastEntryNbr", "12..3456"},
        {"%%File%", "%/logs/a b.log%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandToolMacros(c.text, v), c.expanded) << c.text;
    // A value that holds a macro's text is not expanded again.
    const ToolMacroValues tricky = MakeToolMacroValues("/x/%File.log", "", "", "", 0, 0);
    EXPECT_EQ(ExpandToolMacros("%(File)", tricky), "/x/%File.log");
}

TEST(ToolArguments, WordsSplitAtBlanksOutsideQuotes)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Quotes group blanks and are then dropped, and text touching a closing quote joins the same
    // word: "a b"c gives "a bc". An empty pair of quotes makes one empty word, whereas empty text
    // makes none. Macros are still unexpanded at this point.
    const Case cases[] = {
        {"", {}},
        {"  a  b ", {"a", "b"}},
        {"--log \"%(File)\" --to %(LastTimeStamp)", {"--log", "%(File)", "--to", "%(LastTimeStamp)"}},
        {"\"a b\"c d", {"a bc", "d"}},
        {"\"\"", {""}},
        {"a\tb", {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (const ToolWord& w : SplitToolArguments(c.text))
            words.push_back(w.text);
        EXPECT_EQ(words, c.words) << c.text;
    }
}

TEST(ToolArguments, AMacroValueStaysOneArgumentWhateverItHolds)
{
    // A log whose name holds blanks, quotes and shell syntax.
    const std::string path = "/logs/my \"app\"; rm -rf $HOME `x`.log";
    const ToolMacroValues v = MakeToolMacroValues(path, "", "", "", 0, 0);
    // Splitting comes before expansion, which is why blanks and quotes in the log's name cannot
    // start a new argument, even inside "--name=%FileName". Two words at the end come out empty,
    // the bare time stamp and the quoted pair, yet the expected vector holds a single empty
    // argument.
    const ExternalTool tool("t", "/usr/bin/env", "--file %(File) --name=%FileName --empty %FirstTimeStamp \"\"");
    const ToolLaunch launch = tool.Prepare(v);
    const std::vector<std::string> expected = {
        "/usr/bin/env", "--file", path, "--name=my \"app\"; rm -rf $HOME `x`.log", "--empty", ""};
    EXPECT_EQ(launch.program, "/usr/bin/env");
    EXPECT_EQ(launch.argv, expected);
    // The tool names no initial folder, so the folder of the log is used.
    EXPECT_EQ(launch.directory, "/logs");
}

TEST(ToolArguments, FoldersDocumentsAndAddressesGoToTheDesktop)
{
    TempFolder root;
    // The document is really written, while "app.log" is not: its path serves just to supply the
    // folder for %(Path).
    TempFolder::Write(root / "notes.txt", "x");
    const ToolMacroValues v = MakeToolMacroValues(root / "app.log", "", "", "", 0, 0);
    struct Case {
        std::string command;
        std::string target;
    };
    const Case cases[] = {
        {"%(Path)", root.Path()},
        {root / "notes.txt", root / "notes.txt"},
        {EventLogHelpAddress, EventLogHelpAddress},
    };
    for (const Case& c : cases) {
        const ToolLaunch launch = ExternalTool("t", c.command, "ignored %(File)").Prepare(v);
        EXPECT_EQ(launch.program, "xdg-open") << c.command;
        // The target is the single argument handed to xdg-open; the tool's own arguments, macro
        // included, are dropped.
        EXPECT_EQ(launch.argv, (std::vector<std::string>{"xdg-open", c.target})) << c.command;
    }
}

// The members depend on their order: the record's path is built from the folder, and the
// environment value from that path. They are destroyed in reverse, so the folder goes last.
// GoogleTest builds a new fixture for each test, so no test reads another's record.
class ToolRun : public ::testing::Test {
protected:
    TempFolder root;
    std::string record = root / "record.txt";
    ScopedEnv recordEnv{"VARNEX_ARGV_RECORD", record};
    ScopedEnv exitEnv{"VARNEX_ARGV_EXIT", "0"};
};

TEST_F(ToolRun, StartsTheProgramWithExpandedWordsInTheInitialFolder)
{
    std::filesystem::create_directories(root / "logs dir");
    // Both the folder and the file name hold a blank, so a path split on its way to the program
    // would show up as additional lines in the record.
    const std::string log = root / "logs dir/app 1.log";
    const ToolMacroValues v = MakeToolMacroValues(log, "", "12:00:00", "12:30:00", 5, 9);
    const ExternalTool tool("Rec", VARNEX_ARGV_RECORDER,
                            "--log \"%(File)\" --from %(FirstTimeStamp) --to %LastTimeStamp -n %(FirstEntryNbr)",
                            "%(Path)");
    apptest::MessageBoxes boxes;
    EXPECT_TRUE(tool.Invoke(v));
    // Invoke may return while the program is still running, so the record is awaited before it is
    // read.
    const std::vector<std::string> lines = WaitForRecord(record);
    // The record starts with the folder the program ran in, followed by its argument vector with
    // one argument on each line, beginning with the program itself.
    const std::vector<std::string> expected = {
        root / "logs dir", VARNEX_ARGV_RECORDER, "--log", log, "--from", "12:00:00", "--to", "12:30:00", "-n", "5"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ToolRun, EarlyExitWithAnErrorCodeIsReported)
{
    // This value takes the place of the fixture's "0" while the test body runs, and it is
    // destroyed before the fixture's own guards.
    ScopedEnv code("VARNEX_ARGV_EXIT", "1");
    const ExternalTool tool("Rec", VARNEX_ARGV_RECORDER, "x", root.Path());
    apptest::MessageBoxes boxes;
    // Watched until it ends, however long a busy machine takes to run it.
    EXPECT_TRUE(tool.Invoke(MakeToolMacroValues("", "", "", "", 0, 0), uitest::HangGuardMilliseconds));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The exit code is written in hexadecimal, and the arguments are shown for the reader. Invoke
    // has still returned true, because the program did start.
    EXPECT_EQ(boxes.boxes[0].text, std::string("exit code=0x1\n\nCommand: ") + VARNEX_ARGV_RECORDER +
                                       "\n\nArguments: x\n\nDirectory: " + root.Path() + "\n\n");
    // The mask keeps the icon bits of the style, so the comparison does not depend on the buttons
    // of the box.
    EXPECT_EQ(boxes.boxes[0].style & 0xF0, static_cast<unsigned>(MB_ICONWARNING));
}

TEST_F(ToolRun, AProgramThatCannotStartAndAnEmptyCommand)
{
    apptest::MessageBoxes boxes;
    const ExternalTool missing("Missing", root / "no-such-program", "%(File)", root.Path());
    EXPECT_FALSE(missing.Invoke(MakeToolMacroValues("/l/a.log", "", "", "", 0, 0)));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The message shows the arguments after expansion, "/l/a.log" and not "%(File)", so the user
    // sees what would have been run.
    EXPECT_EQ(boxes.boxes[0].text, "Error invoking command: " + (root / "no-such-program") +
                                       "\nArguments:/l/a.log\nDirectory:" + root.Path() + "\n");
    EXPECT_EQ(boxes.boxes[0].style & 0xF0, static_cast<unsigned>(MB_ICONERROR));

    // An empty command also returns false but shows nothing: the count stays at the one box of the
    // program before.
    EXPECT_FALSE(ExternalTool("Empty", "").Invoke(MakeToolMacroValues("", "", "", "", 0, 0)));
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST(ToolSeeding, RegisteredCommandParsing)
{
    struct Case {
        const char* command;
        const char* path;
    };
    // A quoted command ends at its closing quote, an unquoted one behind ".exe" in either case of
    // letters. Without quotes and without ".exe" the result is empty, as for
    // "/opt/qorv/qorvtraceconfig".
    const Case cases[] = {
        {"\"C:\\Program Files\\QORV\\qorvtraceconfig.exe\" \"%1\"", "C:\\Program Files\\QORV\\qorvtraceconfig.exe"},
        {"C:\\tools\\QORVTRACECONFIG.EXE \"%1\"", "C:\\tools\\QORVTRACECONFIG.EXE"},
        {"C:\\tools\\config.exe /x", "C:\\tools\\config.exe"},
        {"/opt/qorv/qorvtraceconfig", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRegisteredCommand(c.command), c.path) << c.command;
}

TEST(ToolSeeding, FirstStartSeedsOnceAndFindsTheVendorToolsOnThePath)
{
    apptest::ClearSection("User Tools");
    // This section holds the version of the tools already seeded. Left over from an earlier run,
    // it would make the seeding below do nothing.
    apptest::ClearSection("Framework");
    TempFolder bin;
    {
        // With an empty folder as the whole search path, programs installed on the machine running
        // the test cannot add entries.
        ScopedEnv path("PATH", bin.Path());
        ExternalToolList tools;
        ASSERT_TRUE(SeedExternalTools(tools));
        ASSERT_EQ(tools.GetTools().size(), 2u) << "no vendor tools installed";
        EXPECT_EQ(tools.GetTools()[0], ExternalTool("&Open Log Folder", "%(Path)", "", "%(Path)"));
        EXPECT_EQ(tools.GetTools()[1].label, "Event Log Online Help");
        EXPECT_EQ(GetProfileInt("Framework", "Default Tools Version", 0), DefaultToolsVersion);

        ExternalToolList again;
        // The second list gets its tools from the settings although this test never calls Save, so
        // seeding itself has to store what it adds.
        again.Load();
        EXPECT_FALSE(SeedExternalTools(again));
        EXPECT_EQ(again.GetTools(), tools.GetTools()) << "a second start adds no duplicates";
    }

    // Both sections are removed again to return to the state of a first start; otherwise the
    // stored version would keep the vendor tools from being added.
    apptest::ClearSection("User Tools");
    apptest::ClearSection("Framework");
    MakeProgram(bin / "qorvtraceconfig-2.1");
    MakeProgram(bin / "mintrop64");
    ScopedEnv path("PATH", bin.Path());
    ExternalToolList tools;
    ASSERT_TRUE(SeedExternalTools(tools));
    // The two vendor tools come before the two standard ones. The search also accepts names with
    // something behind the base name, here "-2.1" and "64".
    ASSERT_EQ(tools.GetTools().size(), 4u);
    EXPECT_EQ(tools.GetTools()[0], ExternalTool("QORV Tracing Configuration", bin / "qorvtraceconfig-2.1"));
    EXPECT_EQ(tools.GetTools()[1].label, "QORV Mintrop");
    EXPECT_EQ(tools.GetTools()[1].command, bin / "mintrop64");
    EXPECT_EQ(tools.GetTools()[1].initialDirectory, "%(Path)");
    EXPECT_EQ(tools.GetTools()[2].label, "&Open Log Folder");
}

TEST(ToolList, StoredListRoundTripsAndHoldsTwelveAtMost)
{
    apptest::ClearSection("User Tools");
    ExternalToolList tools;
    // Two more than the limit are added: "Tool 12" and "Tool 13" are turned away, and the earlier
    // entries stay, which the label of the last command confirms.
    for (int i = 0; i < 14; ++i)
        tools.Add(ExternalTool("Tool " + std::to_string(i), "/bin/true", "%(File)", "/tmp"));
    EXPECT_EQ(tools.GetTools().size(), 12u);
    tools.Save();
    ExternalToolList loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetTools(), tools.GetTools());
    EXPECT_EQ(loaded.FindByCommand(ExternalTool::FirstCommand)->label, "Tool 0");
    EXPECT_EQ(loaded.FindByCommand(ExternalTool::LastCommand)->label, "Tool 11");
    // Commands map to positions in the list, from FirstCommand for the first tool to LastCommand
    // for the twelfth; an id beyond that gives null.
    EXPECT_EQ(loaded.FindByCommand(ExternalTool::LastCommand + 1), nullptr);

    loaded.SetTools({ExternalTool("Only", "/bin/true")});
    loaded.Save();
    ExternalToolList shorter;
    shorter.Load();
    ASSERT_EQ(shorter.GetTools().size(), 1u);
    // Saving a shorter list also has to remove the keys of the tools that are gone, since twelve
    // were stored before; a key left behind could bring an old tool back on the next load.
    EXPECT_FALSE(RegistryKey::Open(RegistryHive::CurrentUser, GetProfileKeyPath("User Tools\\Tool 2")));
}
