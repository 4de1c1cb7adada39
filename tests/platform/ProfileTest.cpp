/*
 * Checks the profile functions, which keep an application's settings in a registry file below the
 * user's configuration folder. The fixture points the environment at a temporary folder and resets
 * the shared stores, so a test starts without a file and never touches the real settings. Within a
 * test, resetting the stores again forces the next read to come from disk.
 */
#include "helpers/TempFolder.h"

#include "platform/Profile.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using testhelpers::TempFolder;

namespace {

// Points the settings at a fresh folder for one test and puts the environment back after it.
class ProfileFixture : public ::testing::Test {
protected:
    TempFolder folder;

    // The old values must be saved before they are replaced. The reset comes last, so that stores
    // opened under the earlier environment are dropped and the next use looks at the new folder.
    void SetUp() override
    {
        Save("XDG_CONFIG_HOME", savedConfig_);
        Save("HOME", savedHome_);
        setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        ResetRegistryStores();
    }
    void TearDown() override
    {
        Restore("XDG_CONFIG_HOME", savedConfig_);
        Restore("HOME", savedHome_);
        ResetRegistryStores();
    }

    std::string File() const { return folder / "Varnex/registry.reg"; }

private:
    // Copies the text, because a later setenv may invalidate what getenv returned. An unset
    // variable leaves saved empty, and Restore then unsets it instead of setting it to "".
    static void Save(const char* name, std::optional<std::string>& saved)
    {
        if (const char* value = std::getenv(name))
            saved = value;
    }
    static void Restore(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> savedConfig_;
    std::optional<std::string> savedHome_;
};

} // namespace

TEST_F(ProfileFixture, ValuesRoundTripUnderTheApplicationKey)
{
    EXPECT_TRUE(WriteProfileString("Settings", "Recent Directory", "/home/user/logs"));
    EXPECT_TRUE(WriteProfileInt("Sources\\Text File\\Options", "Tab Size", -4));
    EXPECT_TRUE(WriteProfileBinary("Framework", "Layout", {0, 1, 254}));

    // Read anew from the file.
    ResetRegistryStores();
    EXPECT_EQ(GetProfileString("Settings", "Recent Directory"), "/home/user/logs");
    // The default differs from the stored number, so falling back to it would show.
    EXPECT_EQ(GetProfileInt("Sources\\Text File\\Options", "Tab Size", 8), -4);
    std::vector<std::uint8_t> data;
    EXPECT_TRUE(GetProfileBinary("Framework", "Layout", data));
    EXPECT_EQ(data, (std::vector<std::uint8_t>{0, 1, 254}));

    RegistryKey options =
        RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Brackwell\\Varnex\\Sources\\Text File\\Options");
    ASSERT_TRUE(options);
    EXPECT_EQ(GetProfileKeyPath("Sources\\Text File\\Options"), options.GetPath());
    const std::string bytes = TempFolder::Read(File());
    EXPECT_FALSE(bytes.empty());
}

TEST_F(ProfileFixture, MissingOrMistypedValuesGiveTheDefault)
{
    EXPECT_EQ(GetProfileString("Settings", "Splash Screen", "Y"), "Y");
    EXPECT_EQ(GetProfileString("Settings", "Nothing"), "");
    EXPECT_EQ(GetProfileInt("Settings", "Width", 640), 640);
    // The 7 is a marker: a failed read must leave the caller's data as it was.
    std::vector<std::uint8_t> data{7};
    EXPECT_FALSE(GetProfileBinary("Settings", "Layout", data));
    EXPECT_EQ(data, std::vector<std::uint8_t>{7});
    // Asking never makes the file.
    EXPECT_FALSE(std::filesystem::exists(File()));

    ASSERT_TRUE(WriteProfileInt("Settings", "Number", 5));
    ASSERT_TRUE(WriteProfileString("Settings", "Text", "5"));
    // Types aren't converted in either direction: the number 5 doesn't read as text, nor the text
    // "5" as a number.
    EXPECT_EQ(GetProfileString("Settings", "Number", "none"), "none");
    EXPECT_EQ(GetProfileInt("Settings", "Text", -1), -1);
    EXPECT_FALSE(GetProfileBinary("Settings", "Text", data));
}

TEST_F(ProfileFixture, YesNoSettingsAreOnWhenTheyBeginWithY)
{
    for (const char* yes : {"Y", "y", "Yes", "yes", "YES", "yo"})
        EXPECT_TRUE(SettingIsYes(yes)) << yes;
    // Only the first character counts, and a leading space isn't skipped.
    for (const char* no : {"", "N", "No", " Y", "true", "1"})
        EXPECT_FALSE(SettingIsYes(no)) << no;

    // A stored text decides whatever the default; a missing or mistyped value gives it.
    ASSERT_TRUE(WriteProfileString("Settings", "Yes", "Yes"));
    ASSERT_TRUE(WriteProfileString("Settings", "No", "No"));
    ASSERT_TRUE(WriteProfileString("Settings", "Empty", ""));
    ASSERT_TRUE(WriteProfileInt("Settings", "Number", 1));
    // Both defaults are tried, so a result that merely echoes the default can't pass for a stored
    // one.
    for (const bool fallback : {false, true}) {
        EXPECT_TRUE(GetProfileFlag("Settings", "Yes", fallback));
        EXPECT_FALSE(GetProfileFlag("Settings", "No", fallback));
        EXPECT_FALSE(GetProfileFlag("Settings", "Empty", fallback));
        EXPECT_EQ(GetProfileFlag("Settings", "Number", fallback), fallback);
        EXPECT_EQ(GetProfileFlag("Settings", "Missing", fallback), fallback);
    }
}

TEST_F(ProfileFixture, TheUserFileFollowsTheEnvironment)
{
    EXPECT_EQ(RegistryStore::DefaultUserFilePath(), File());
    setenv("HOME", "/home/someone", 1);
    // A relative path here is ignored as if the variable were unset, and the folder .config below
    // HOME is used. The stores need no reset, since only the path is asked for.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(RegistryStore::DefaultUserFilePath(), "/home/someone/.config/Varnex/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryStore::DefaultUserFilePath(), "/home/someone/.config/Varnex/registry.reg");
}
