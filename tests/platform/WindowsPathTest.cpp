#include "platform/WindowsPath.h"

#include "helpers/ScopedEnv.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& p)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

} // namespace

TEST(WindowsPath, ExpandsEnvironmentReferences)
{
    ScopedEnv root("SystemRoot", "/srv/win");
    ScopedEnv other("VARNEX_TEST_VAR", "v");
    ScopedEnv unset("VARNEX_TEST_UNSET", nullptr);
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"%SystemRoot%\\System32\\x.dll", "/srv/win\\System32\\x.dll"},
        {"%SYSTEMROOT%\\a", "/srv/win\\a"}, // names ignore case
        {"%VARNEX_TEST_VAR%%VARNEX_TEST_VAR%", "vv"},
        {"%VARNEX_TEST_UNSET%\\a", "%VARNEX_TEST_UNSET%\\a"},
        {"%VARNEX_TEST_UNSET%VARNEX_TEST_VAR%", "%VARNEX_TEST_UNSET%VARNEX_TEST_VAR%"},
        {"100% sure", "100% sure"},
        {"%%", "%%"},
        {"no references", "no references"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, ExpandEnvironmentStrings(c.in)) << c.in;
}

TEST(WindowsPath, MapsComponentsWithoutRegardToCase)
{
    testhelpers::TempFolder temp;
    const fs::path root = temp.Path();
    Touch(root / "Windows" / "system32" / "NetMsg.DLL");
    Touch(root / "Windows" / "explorer.exe");
    Touch(root / "Windows" / "system32" / "drivers" / "etc" / "hosts");
    ScopedEnv systemRoot("SystemRoot", (root / "Windows").c_str());

    const std::string base = root.string();
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {base + "/WINDOWS\\System32\\netmsg.dll", base + "/Windows/system32/NetMsg.DLL"},
        {base + "\\windows\\SYSTEM32\\Drivers\\ETC\\Hosts", base + "/Windows/system32/drivers/etc/hosts"},
        {base + "/Windows/System32/missing.dll", base + "/Windows/system32/missing.dll"},
        {base + "/nothere/System32/x.dll", base + "/nothere/System32/x.dll"},
        // Bare names: System32 first, then the system root; not found: unchanged.
        {"NETMSG.dll", base + "/Windows/system32/NetMsg.DLL"},
        {"Explorer.EXE", base + "/Windows/explorer.exe"},
        {"unknown.dll", "unknown.dll"},
        {"C:\\Windows\\x.dll", "C:/Windows/x.dll"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, MapWindowsPath(c.in)) << c.in;

    EXPECT_EQ(base + "/Windows/system32/NetMsg.DLL",
              MapWindowsPath(ExpandEnvironmentStrings("%SystemRoot%\\System32\\netmsg.dll")));
}

TEST(WindowsPath, ExactNameWinsOverOtherCases)
{
    testhelpers::TempFolder temp;
    const fs::path root = temp.Path();
    Touch(root / "a.DLL");
    Touch(root / "A.dll");
    Touch(root / "a.dll");
    EXPECT_EQ((root / "A.dll").string(), MapWindowsPath(root.string() + "\\A.dll"));
    EXPECT_EQ((root / "A.dll").string(), MapWindowsPath(root.string() + "\\A.DLL")); // first in byte order
}
