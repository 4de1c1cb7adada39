/*
 * Checks small rules that work on plain values: paths derived from the program's or a source's
 * name, the file taken from the command line, start-up decisions, and the filter strings and file
 * names of the open and save dialogs. Most tests run a table of inputs and expected results
 * through one function and print the input when a row fails. No window is opened, and the paths
 * need not exist, since only their text is examined.
 */
#include "app/StartupRules.h"
#include "app/DialogFilters.h"

#include <gtest/gtest.h>

TEST(StartupRules, TheHelpFileReplacesOnlyTheFileNamesExtension)
{
    // Only a dot inside the last path component counts, and of several the last one:
    // "Varnex.x.exe" becomes "Varnex.x.chm". With no extension to replace, ".chm" is appended.
    const struct {
        const char* program;
        const char* help;
    } cases[] = {
        {"/opt/varnex/varnex", "/opt/varnex/varnex.chm"},
        {"/opt/Varnex.bin/varnex", "/opt/Varnex.bin/varnex.chm"}, // a dot in a folder stays
        {"/opt/varnex/Varnex.exe", "/opt/varnex/Varnex.chm"},
        {"/opt/v.1/Varnex.x.exe", "/opt/v.1/Varnex.x.chm"},
        {"/home/u/.local/bin/varnex", "/home/u/.local/bin/varnex.chm"},
        {"/opt/varnex/.varnex", "/opt/varnex/.varnex.chm"}, // a hidden name has no extension
        {"varnex", "varnex.chm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpFilePath(c.program), c.help) << c.program;
}

TEST(StartupRules, TheSavedSelectionsNameLosesOnlyTheFileNamesExtension)
{
    // The same reading of an extension, but here it is only removed: "app.2024.log" keeps
    // "app.2024", and an empty source gives an empty name.
    const struct {
        const char* source;
        const char* name;
    } cases[] = {
        {"/data/logs.old/app.log", "/data/logs.old/app"}, // not cut inside the folder name
        {"/data/logs/app.2024.log", "/data/logs/app.2024"},
        {"/data/logs/app", "/data/logs/app"},
        {"/data/logs/.profile", "/data/logs/.profile"},
        {"/data/logs.d/app", "/data/logs.d/app"},
        {"Text File.log", "Text File"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripFileExtension(c.source), c.name) << c.source;
}

TEST(StartupRules, TheFileArgumentIsTheFirstThatIsNoOption)
{
    using Arguments = std::vector<std::string>;
    // Whatever starts with a dash is skipped, even a lone "-", and so are empty strings. A file
    // whose name begins with a dash can still be given as "./-odd.log", because its first
    // character is then a dot.
    const struct {
        Arguments arguments;
        const char* file;
    } cases[] = {
        {{}, ""},
        {{"app.log"}, "app.log"},
        {{"--help"}, ""},
        {{"-h", "-"}, ""},
        {{"--version", "logs/app.log"}, "logs/app.log"},
        {{"", "app.log"}, "app.log"},
        {{"./-odd.log"}, "./-odd.log"},
        {{"first.log", "second.log"}, "first.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileArgument(c.arguments), c.file) << (c.arguments.empty() ? "" : c.arguments[0]);
}

TEST(StartupRules, DisplayLayoutAndAssociationOffer)
{
    // Sixteen is the lowest depth accepted.
    EXPECT_FALSE(DisplayDepthSufficient(15));
    EXPECT_TRUE(DisplayDepthSufficient(16));
    EXPECT_TRUE(DisplayDepthSufficient(24));

    EXPECT_TRUE(StoredLayoutOutdated(kLayoutVersionMissing)) << "a first start clears";
    // Versions compare as numbers: one below 0x20120612 is outdated, while that value and higher
    // ones are kept.
    EXPECT_TRUE(StoredLayoutOutdated(0x20120611));
    EXPECT_FALSE(StoredLayoutOutdated(0x20120612));
    EXPECT_FALSE(StoredLayoutOutdated(0x20200101));

    // Both conditions are needed: a first argument of 0 and a second of true.
    EXPECT_TRUE(OfferFileAssociations(0, true));
    EXPECT_FALSE(OfferFileAssociations(1, true)) << "a start with a file never offers";
    EXPECT_FALSE(OfferFileAssociations(0, false));
}

TEST(DialogFilters, OpenDialogPatternsIgnoreCaseAndLoseTheEmptyEnd)
{
    // Each letter becomes a class of its two cases, while digits, dots and stars stay as they are.
    // Letters already inside brackets are left alone, since nesting another class there would
    // change the pattern.
    EXPECT_EQ(CaseInsensitivePattern("*.log"), "*.[lL][oO][gG]");
    EXPECT_EQ(CaseInsensitivePattern("*.W3C"), "*.[wW]3[cC]");
    EXPECT_EQ(CaseInsensitivePattern("*.[ab]"), "*.[ab]") << "a class of the pattern's own stays";
    EXPECT_EQ(CaseInsensitivePattern("*"), "*");

    // The string alternates shown text and patterns, separated by bars, and ends in two bars that
    // the wildcard must not keep. With true only the pattern halves are expanded: "*.csv;*.log" is
    // split at the semicolon and each part is converted.
    const std::string registry = "All Supported Files(*.csv;*.log)|*.csv;*.log|Text File(*.log)|*.log||";
    EXPECT_EQ(DialogWildcard(registry, true),
              "All Supported Files(*.csv;*.log)|*.[cC][sS][vV];*.[lL][oO][gG]|Text File(*.log)|*.[lL][oO][gG]")
        << "the texts are shown as they are";
    EXPECT_EQ(DialogWildcard(registry, false), "All Supported Files(*.csv;*.log)|*.csv;*.log|Text File(*.log)|*.log");
    // A string of nothing but the end mark yields no entries at all.
    EXPECT_EQ(DialogWildcard("||", true), "");
}

TEST(DialogFilters, SaveSelectionOffersTheFormatsWithWriters)
{
    std::vector<int> formats;
    // The vector is filled alongside the wildcard, one format number per entry, so the position
    // picked in the dialog can be turned back into a format.
    EXPECT_EQ(SaveSelectionWildcard({1, 2, 3, 4, 5}, formats),
              "Comma Separated Values(*.csv)|*.csv|Extensible Markup Language(*.xml)|*.xml|Web Page(*.html)|*.html|"
              "Rich Text Format(*.rtf)|*.rtf|Simple Text(*.txt)|*.txt");
    EXPECT_EQ(formats, (std::vector<int>{1, 2, 3, 4, 5}));
    // Leaving out formats makes position and number differ: the entry at index 1 is format 5.
    EXPECT_EQ(SaveSelectionWildcard({1, 5}, formats), "Comma Separated Values(*.csv)|*.csv|Simple Text(*.txt)|*.txt");
    EXPECT_EQ(formats, (std::vector<int>{1, 5})) << "the dialog's second entry saves format 5";
    // Neither 0 nor 6 has a writer, so both are left out, and the numbers from the previous call
    // are cleared from the vector.
    EXPECT_EQ(SaveSelectionWildcard({0, 6}, formats), "");
    EXPECT_TRUE(formats.empty());
}

TEST(DialogFilters, TheTypePickedForASavedSelectionDecidesItsExtension)
{
    struct Case {
        const char* name;
        int format;
        const char* saved;
    };
    // An extension is replaced only if it belongs to one of the save types, compared without
    // regard to case. So "big.csv" saved as format 3 becomes "big.html", while ".log" or
    // ".2024-01" counts as part of the name and gets the new extension added behind it.
    const Case cases[] = {
        {"/logs/big", 3, "/logs/big.html"},                // none: the picked type's appended
        {"/logs/big.csv", 3, "/logs/big.html"},            // another type's: replaced
        {"/logs/big.CSV", 5, "/logs/big.txt"},             // in any letter case
        {"/logs/big.html", 3, "/logs/big.html"},           // the picked type's: kept
        {"/logs/big.HTML", 3, "/logs/big.HTML"},           //   as typed
        {"/logs/big.csv.xml", 4, "/logs/big.csv.rtf"},     // only the last extension counts
        {"/logs/app.2024-01", 2, "/logs/app.2024-01.xml"}, // not a save type's: appended
        {"/logs/report.log", 1, "/logs/report.log.csv"},
        {"/logs/.csv", 3, "/logs/.csv.html"}, // a leading dot starts no extension
        {"big.rtf", 1, "big.csv"},            // a bare name, as the dialog's field holds it
        {"big.rtf", 0, "big.rtf"},            // no save format: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameForSaveFormat(c.name, c.format), c.saved) << c.name << " as format " << c.format;
}
