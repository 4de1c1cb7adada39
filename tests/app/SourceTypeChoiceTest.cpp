/*
 * Checks how a file gets its source type: by the open dialog's entry, by its name, by a probe that
 * claims its content, by a type name from the caller, or by asking the user. The fixture replaces
 * the message box handler and the chooser with recorders, so a test can see whether the user was
 * asked, with which candidates, and which errors were shown. The outcome is then read from
 * PluginMgr, a shared instance that is rebuilt around each test.
 */
#include "app/SourceTypeChoice.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "formats/BuiltinPlugins.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

// The "#Fields" directive names the columns of the data line below; content like this lets the W3C
// probe claim a ".log" file.
const char* const kW3C = "#Version: 1.0\n#Fields: date time c-ip cs-uri\n2024-03-05 10:00:00 192.0.2.1 /a\n";

class SourceTypeChoiceTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::vector<std::string> boxes;
    // The handler found at set-up, put back by TearDown because the replacement captures this
    // fixture and must not outlive it.
    MessageBoxHandler previous;
    // What the user was asked, and answers.
    std::map<std::string, int> asked;
    // What the chooser returns: a type index taken from the candidates, or -1 for a cancelled
    // choice.
    int answer = -1;
    int askedCount = 0;

    void SetUp() override
    {
        // The instance is dropped before the plugins are registered, so no current source or type
        // list carries over from an earlier test.
        PluginMgr::DeleteInstance();
        RegisterBuiltinPlugins();
        previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes.push_back(text);
            return static_cast<int>(IDOK);
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(previous);
        // Registering again matters after the test that empties the built-in plugins; otherwise
        // later tests in this process would find no types.
        PluginMgr::DeleteInstance();
        RegisterBuiltinPlugins();
    }

    std::string File(const std::string& name, const std::string& text)
    {
        LogFileWriter(folder / name).Append(text);
        return folder / name;
    }

    bool Create(const std::string& path, int typeIndex = -1, const std::string& typeName = {})
    {
        // The chooser runs only when the other rules leave the type open, so askedCount staying at
        // 0 proves that they decided. The candidates are copied, which lets a test look up the
        // index to answer with.
        return CreateSourceForFile(path, typeIndex, typeName, [this](const std::map<std::string, int>& candidates) {
            asked = candidates;
            ++askedCount;
            return answer;
        });
    }

    std::string CurrentType() { return PluginMgr::Instance().GetCurrentSource()->GetTypeName(); }
};

} // namespace

TEST_F(SourceTypeChoiceTest, ANameThatOneTypeFitsDecidesAtOnce)
{
    ASSERT_TRUE(Create(File("a.txt", "x\n")));
    EXPECT_EQ(CurrentType(), "Text File");
    ASSERT_TRUE(Create(File("b.TSV", "a\tb\n"))) << "extensions ignore case";
    EXPECT_EQ(CurrentType(), "Tab Separated Values File");
    EXPECT_EQ(askedCount, 0);
}

TEST_F(SourceTypeChoiceTest, TheOpenDialogsEntryDecidesWhateverTheName)
{
    // Entry 1 is "All Supported Files", then the types in order: 3 is the comma-separated one.
    ASSERT_TRUE(Create(File("a.txt", "x\n"), 3));
    EXPECT_EQ(CurrentType(), "Comma Separated Values File");
}

TEST_F(SourceTypeChoiceTest, AClaimingProbeWinsAndThePluginsNameIsTheRegistrysTypeName)
{
    // More than one type accepts ".log", so here the content decides, and without a question.
    ASSERT_TRUE(Create(File("web.log", kW3C)));
    EXPECT_EQ(CurrentType(), "W3C Extended Log File") << "the source's own name";
    EXPECT_EQ(CurrentPluginTypeName(), "Extended Log Format File") << "the name a next file of a series is opened as";
    EXPECT_EQ(askedCount, 0);
}

TEST_F(SourceTypeChoiceTest, TheUserChoosesAmongUndecidedCandidatesAndMayCancel)
{
    const std::string plain = File("plain.log", "one\ntwo\n");
    // Cancelling makes Create return false with no error box, as the user's own choice is no
    // failure.
    answer = -1;
    EXPECT_FALSE(Create(plain));
    EXPECT_EQ(askedCount, 1);
    EXPECT_EQ(asked.count("Text Log"), 1u);
    EXPECT_EQ(asked.count("Extended Log Format File"), 1u);
    EXPECT_EQ(PluginMgr::Instance().GetCurrentTypeKind(), -1) << "the null source stays";
    EXPECT_TRUE(boxes.empty());

    // The index is looked up by name in the candidates just offered, so the test does not depend
    // on the order of registration.
    answer = asked.at("Text Log");
    ASSERT_TRUE(Create(plain));
    EXPECT_EQ(CurrentPluginTypeName(), "Text Log");

    // The caller's type name decides among the candidates without asking.
    askedCount = 0;
    ASSERT_TRUE(Create(plain, -1, "Text Log"));
    EXPECT_EQ(askedCount, 0);
    EXPECT_EQ(CurrentPluginTypeName(), "Text Log");
}

TEST_F(SourceTypeChoiceTest, AnUnknownExtensionOffersEveryFileType)
{
    const std::string odd = File("trace.dat", "x\n");
    answer = -1;
    EXPECT_FALSE(Create(odd));
    // No type lists ".dat", so the name excludes nothing, and types tied to other extensions are
    // offered too.
    EXPECT_GE(asked.size(), 5u);
    for (const char* type : {"Text File", "Comma Separated Values File", "Tab Separated Values File", "Text Log"})
        EXPECT_EQ(asked.count(type), 1u) << type;
    answer = asked.at("Tab Separated Values File");
    ASSERT_TRUE(Create(odd));
    EXPECT_EQ(CurrentType(), "Tab Separated Values File");
}

TEST_F(SourceTypeChoiceTest, ARefusedTypeNameAndNoTypesAtAllEndInBoxes)
{
    // A ".log" file of directives only, the last one cut short: the W3C type refuses it. The
    // caller's type name names that refused candidate, so no type is made.
    const std::string broken = File("broken.log", "#Fields: a b\n#Fields");
    std::map<std::string, int> candidates;
    int claimed = -1;
    PluginMgr::Instance().ListCandidateTypes(broken, candidates, claimed);
    // In the candidate map -1 marks a type whose probe refused the file.
    ASSERT_EQ(candidates.at("Extended Log Format File"), -1);
    EXPECT_FALSE(Create(broken, -1, "Extended Log Format File"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error:  0 matches remaining for " + broken + "\n");
    EXPECT_EQ(askedCount, 0);
    // The rules in order of these four calls: a type name found among the candidates wins even
    // when refused; with no name, a single candidate left after dropping the refused ones is
    // taken; a claimed index wins over an undecided one. If the name is unknown, nothing is
    // claimed and two remain, the result is empty.
    EXPECT_EQ(PickCandidate({{"A", -1}, {"B", 1}}, -1, "A"), -1) << "the caller's refused type is taken as it is";
    EXPECT_EQ(PickCandidate({{"A", -1}, {"B", 1}}, -1, ""), 1) << "the only one not refused";
    EXPECT_EQ(PickCandidate({{"A", 0}, {"B", 1}}, 1, ""), 1) << "the claimed one";
    EXPECT_FALSE(PickCandidate({{"A", 0}, {"B", 1}}, -1, "C").has_value()) << "the user chooses";

    boxes.clear();
    PluginMgr::DeleteInstance();
    // With an empty plugin list even a ".txt" file has no candidate, so the error box comes up
    // instead of the chooser.
    PluginMgr::SetBuiltinPlugins({});
    EXPECT_FALSE(Create(File("c.txt", "x\n")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error:  No file type match found for " + folder / "c.txt" + "\n");
}
