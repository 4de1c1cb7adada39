/*
 * Registers file extensions with the desktop and checks the files this leaves behind: a MIME
 * package, a desktop entry and mimeapps.list. The fixture points the XDG variables at subfolders
 * of a temporary folder before each test, so the calls write there and not in the user's own
 * settings. Tests then compare the written text, or read the association back with
 * ReadAssociatedCommand, which goes from the extension's type to its default entry and on to that
 * entry's Exec line.
 */
#include "platform/DesktopAssociation.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// An unset variable reads as an empty string. TearDown therefore restores it as empty, which the
// XDG rules treat like unset.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A missing file reads as empty text, so a search in it fails the test's check instead of
// throwing.
std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the parent folders first, as the data and config folders do not exist when a test
// starts. The stream is a temporary, so the text is flushed and closed before the next statement.
void Write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// Counts folders as well as files, at every depth. A folder that does not exist counts as 0, since
// the error code overload yields an end iterator.
std::size_t CountFiles(const std::string& folder)
{
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
        ++n;
    return n;
}

// Each test starts with empty XDG folders of its own.
class DesktopAssociation : public ::testing::Test {
protected:
    testhelpers::TempFolder root;
    // Filled while the fixture is constructed, before SetUp overwrites the variables.
    std::string saved[4] = {Env("XDG_DATA_HOME"), Env("XDG_CONFIG_HOME"), Env("XDG_DATA_DIRS"), Env("XDG_CONFIG_DIRS")};
    std::string data = root / "data";
    std::string config = root / "config";
    std::string system = root / "system";
    const std::string program = "/opt/varnex/bin/varnex";

    // In the planted globs2, *.txt belongs to two types, with weights 50 and 40. The tests expect
    // text/plain, the heavier one, as the parent type.
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", system.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "system-config").c_str(), 1);
        // The system's own type for .txt files.
        Write(system + "/mime/globs2", "# comment\n50:text/plain:*.txt\n40:text/x-other:*.txt\n50:text/csv:*.csv\n");
    }
    void TearDown() override
    {
        // Must keep the order of saved, as the two are matched by index.
        const char* names[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
        for (int i = 0; i < 4; ++i)
            ::setenv(names[i], saved[i].c_str(), 1);
    }
};

} // namespace

TEST_F(DesktopAssociation, RegisteringWritesPackageDesktopEntryAndDefault)
{
    EXPECT_EQ(platform::ReadAssociatedCommand("txt"), "");
    ASSERT_TRUE(platform::RegisterExtension("txt", "Text File & more", program));

    const std::string package = Read(data + "/mime/packages/varnex-txt.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-varnex-txt\">"), std::string::npos) << package;
    EXPECT_NE(package.find("<comment>Text File &amp; more</comment>"), std::string::npos) << package;
    EXPECT_NE(package.find("<sub-class-of type=\"text/plain\"/>"), std::string::npos) << package;
    // The weight of 60 beats the system's 50 for the same pattern, so .txt files get the new type.
    EXPECT_NE(package.find("<glob pattern=\"*.txt\" weight=\"60\"/>"), std::string::npos) << package;

    const std::string desktop = Read(data + "/applications/varnex.desktop");
    EXPECT_NE(desktop.find("[Desktop Entry]\n"), std::string::npos) << desktop;
    // The path is quoted, and %f stands for the file being opened. The line breaks in the searched
    // text make sure the whole line matches.
    EXPECT_NE(desktop.find("\nExec=\"/opt/varnex/bin/varnex\" %f\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nMimeType=application/x-varnex-txt;\n"), std::string::npos) << desktop;

    const std::string list = Read(config + "/mimeapps.list");
    EXPECT_NE(list.find("[Default Applications]\napplication/x-varnex-txt=varnex.desktop;\n"), std::string::npos)
        << list;
    // The extension was registered in lower case, so the lookup ignores case.
    EXPECT_EQ(platform::ReadAssociatedCommand("TXT"), "\"/opt/varnex/bin/varnex\" %f");
}

TEST_F(DesktopAssociation, ASecondTypeKeepsTheFirstAndTheUsersOtherChoices)
{
    Write(config + "/mimeapps.list",
          "[Default Applications]\ntext/html=firefox.desktop\n\n[Removed Associations]\nimage/png=gimp.desktop;\n");
    ASSERT_TRUE(platform::RegisterExtension("txt", "Text File", program));
    ASSERT_TRUE(platform::RegisterExtension("csv", "Comma Separated Values File", program));
    // Registering the same extension again must not add a second entry to any list.
    ASSERT_TRUE(platform::RegisterExtension("csv", "Comma Separated Values File", program));

    const std::string list = Read(config + "/mimeapps.list");
    // The user's lines keep their place, new entries go at the end of their section, and a section
    // that was missing is added at the end of the file.
    EXPECT_EQ(list, "[Default Applications]\n"
                    "text/html=firefox.desktop\n"
                    "application/x-varnex-txt=varnex.desktop;\n"
                    "application/x-varnex-csv=varnex.desktop;\n"
                    "\n"
                    "[Removed Associations]\n"
                    "image/png=gimp.desktop;\n"
                    "\n"
                    "[Added Associations]\n"
                    "application/x-varnex-txt=varnex.desktop;\n"
                    "application/x-varnex-csv=varnex.desktop;\n");
    const std::string desktop = Read(data + "/applications/varnex.desktop");
    // Both types share one desktop entry, whose MimeType line grows with each registration.
    EXPECT_NE(desktop.find("\nMimeType=application/x-varnex-txt;application/x-varnex-csv;\n"), std::string::npos)
        << desktop;
    EXPECT_NE(Read(data + "/mime/packages/varnex-csv.xml").find("<sub-class-of type=\"text/csv\"/>"),
              std::string::npos);
}

TEST_F(DesktopAssociation, CheckingOnlyReads)
{
    EXPECT_EQ(platform::ReadAssociatedCommand("log"), "");
    // Taken after SetUp, so the planted system file is already counted.
    const std::size_t before = CountFiles(root.Path());
    EXPECT_EQ(platform::ReadAssociatedCommand("txt"), "");
    EXPECT_EQ(CountFiles(root.Path()), before);
    EXPECT_FALSE(fs::exists(config)) << "no folder is made by a check";
    EXPECT_FALSE(fs::exists(data));

    // A default that names another program, or a desktop entry that is missing.
    Write(config + "/mimeapps.list", "[Default Applications]\napplication/x-varnex-log=other.desktop;\n");
    // The default names other.desktop, but no such entry exists yet, so there is no command to
    // return.
    EXPECT_EQ(platform::ReadAssociatedCommand("log"), "");
    Write(data + "/applications/other.desktop", "[Desktop Entry]\nExec=other %f\n");
    // With the entry in place its Exec line comes back unchanged, even though it belongs to
    // another program.
    EXPECT_EQ(platform::ReadAssociatedCommand("log"), "other %f");
}

TEST_F(DesktopAssociation, ExtensionsAndPathsCannotReachOutside)
{
    // Letters are lowered, and other characters become an underscore and their hex code: a dot
    // gives _2e, a slash _2f, a space _20. No slash is left to leave the folder with.
    EXPECT_EQ(platform::AssociationMimeType("../X y"), "application/x-varnex-_2e_2e_2fx_20y");
    ASSERT_TRUE(platform::RegisterExtension("../e*", "Odd <type>", program));
    EXPECT_TRUE(fs::exists(data + "/mime/packages/varnex-_2e_2e_2fe_2a.xml"));
    const std::string package = Read(data + "/mime/packages/varnex-_2e_2e_2fe_2a.xml");
    // The pattern keeps the real extension after "*.", with its star in brackets so that it
    // matches only a literal star.
    EXPECT_NE(package.find("<glob pattern=\"*.../e[*]\""), std::string::npos) << package;
    EXPECT_NE(package.find("<comment>Odd &lt;type&gt;</comment>"), std::string::npos) << package;

    const std::string odd = "/opt/my \"var$nex\"/100%\\bin";
    // Quotes, dollar signs and backslashes get a backslash in front. The percent sign is doubled,
    // because a single one would start a field code such as %f.
    EXPECT_EQ(platform::DesktopExecCommand(odd), "\"/opt/my \\\"var\\$nex\\\"/100%%\\\\bin\" %f");
    ASSERT_TRUE(platform::RegisterExtension("txt", "Text File", odd));
    // Whatever escaping the entry file adds has to be undone on reading, so the command comes back
    // exactly as built.
    EXPECT_EQ(platform::ReadAssociatedCommand("txt"), platform::DesktopExecCommand(odd));
}

TEST_F(DesktopAssociation, TheDesktopsToolsAcceptThePackage)
{
    ASSERT_TRUE(platform::RegisterExtension("txt", "Text File", program));
    const std::string oldPath = Env("PATH");
    ::setenv("PATH", (root / "no-tools").c_str(), 1);
    platform::NotifyAssociationsChanged(); // absent tools are no error
    ::setenv("PATH", oldPath.c_str(), 1);
    // No tool has run yet, so the globs2 checked further down can only come from the second call.
    EXPECT_FALSE(fs::exists(data + "/mime/globs2"));

    if (!fs::exists("/usr/bin/update-mime-database"))
        GTEST_SKIP() << "update-mime-database is not installed";
    platform::NotifyAssociationsChanged();
    const std::string globs = Read(data + "/mime/globs2");
    EXPECT_NE(globs.find("60:application/x-varnex-txt:*.txt"), std::string::npos) << globs;
    EXPECT_NE(Read(data + "/mime/subclasses").find("application/x-varnex-txt text/plain"), std::string::npos);
}
