// The registry's file services: associations (in temporary XDG folders) and the next file of
// a numbered series.

#include "FakeLogSource.h"

#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "platform/DesktopAssociation.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

struct Type {
    int kind;
    std::string name;
    std::string extension;
};

class TypesPlugin : public VarnexPlugin {
public:
    explicit TypesPlugin(std::vector<Type> types) : types_(std::move(types)) {}
    int GetTypeCount() override { return static_cast<int>(types_.size()); }
    int GetTypeKind(int t) override { return types_[t].kind; }
    int Probe(int, const char*) override { return 0; }
    const char* GetTypePluralName(int t) override { return ReturnText(types_[t].name); }
    const char* GetTypeName(int t) override { return ReturnText(types_[t].name); }
    const char* GetTypeExtension(int t) override { return ReturnText(types_[t].extension); }
    LogSource* CreateSource(int t) override { return new FakeLogSource(types_[t].name); }
    void DestroySource(LogSource* source) override { delete source; }

private:
    std::vector<Type> types_;
};

const std::vector<Type> kTypes = {
    {TypeKindFile, "Text File", "txt"},
    {TypeKindFile, "Text Log", "log"},
    {TypeKindNamed, "Windows Event Log", "Application"},
    {TypeKindFileWithProfile, "Regular Expression Log", "rlog"},
    {TypeKindFile, "Extended Log Format File", "log"},
};

std::size_t CountFiles(const std::string& folder)
{
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
        ++n;
    return n;
}

class RegistryFiles : public ::testing::Test {
protected:
    TempFolder xdg;
    TempFolder logs;
    static constexpr const char* kVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                                 "PATH"};
    std::vector<std::string> saved;

    void SetUp() override
    {
        for (const char* name : kVariables)
            saved.push_back(std::getenv(name) ? std::getenv(name) : "");
        ::setenv("XDG_DATA_HOME", (xdg / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (xdg / "config").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (xdg / "system").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (xdg / "system-config").c_str(), 1);
        ::setenv("PATH", (xdg / "no-tools").c_str(), 1); // the desktop's tools are not run here
        ResetRegistryStores();
        PluginMgr::SetBuiltinPlugins({[] { return std::make_unique<TypesPlugin>(kTypes); }});
    }
    void TearDown() override
    {
        PluginMgr::DeleteInstance();
        PluginMgr::SetBuiltinPlugins({});
        for (std::size_t i = 0; i < saved.size(); ++i)
            ::setenv(kVariables[i], saved[i].c_str(), 1);
        ResetRegistryStores();
    }

    static std::string Associated(const FileAssociationMap& map)
    {
        std::string text;
        for (const auto& [extension, a] : map)
            text += extension + "=" + a.typeName + (a.associated ? "+" : "-") + ";";
        return text;
    }

    // Makes the first file type current on path.
    static void OpenCurrent(const std::string& path)
    {
        PluginMgr& registry = PluginMgr::Instance();
        ASSERT_EQ(registry.SelectSourceForFile("", 1), 1);
        registry.GetCurrentSource()->Open(path.c_str());
    }
};

} // namespace

TEST_F(RegistryFiles, AssociationsAreReadPerExtensionAndTheCheckOnlyReads)
{
    PluginMgr& registry = PluginMgr::Instance();
    FileAssociationMap map;
    map["stale"] = {};
    registry.GetFileAssociations(map);
    EXPECT_EQ(Associated(map), "log=Extended Log Format File-;rlog=Regular Expression Log-;txt=Text File-;");
    EXPECT_EQ(CountFiles(xdg.Path()), 0u) << "no key, folder or file is created by a check";
    WriteProfileString("Settings", "File Type Associations", "log;rlog;txt;");
    EXPECT_TRUE(registry.HasNewFileTypes()) << "none associated, whatever the stored choice says";
    EXPECT_EQ(registry.GetExtensionList(), "log;txt");
}

TEST_F(RegistryFiles, AssociatingRegistersStoresAndIsSeenAfterwards)
{
    PluginMgr& registry = PluginMgr::Instance();
    registry.AssociateFileTypes({{"txt", "Text File"}, {"log", "Text Log"}});
    EXPECT_EQ(GetProfileString("Settings", "File Type Associations"), "txt;log;");
    EXPECT_EQ(platform::ReadAssociatedCommand("txt"), platform::DesktopExecCommand(GetProgramPath()));

    FileAssociationMap map;
    registry.GetFileAssociations(map);
    EXPECT_EQ(Associated(map), "log=Extended Log Format File+;rlog=Regular Expression Log-;txt=Text File+;");
    // The associated extensions in map order (log;txt;) differ from the stored list order.
    EXPECT_TRUE(registry.HasNewFileTypes());
    WriteProfileString("Settings", "File Type Associations", "log;txt;");
    EXPECT_FALSE(registry.HasNewFileTypes());

    registry.AssociateFileTypes({{"rlog", "Regular Expression Log"}});
    EXPECT_EQ(GetProfileString("Settings", "File Type Associations"), "rlog;") << "only the chosen are stored";
    WriteProfileString("Settings", "File Type Associations", "something else");
    EXPECT_FALSE(registry.HasNewFileTypes()) << "everything associated";
}

TEST_F(RegistryFiles, ACommandThatDiffersOnlyInLetterCaseCounts)
{
    std::string command = platform::DesktopExecCommand(GetProgramPath());
    std::transform(command.begin(), command.end(), command.begin(), ::toupper);
    fs::create_directories(xdg / "config");
    fs::create_directories(xdg / "data/applications");
    std::ofstream(xdg / "config/mimeapps.list") << "[Default Applications]\n"
                                                << platform::AssociationMimeType("txt") << "=upper.desktop\n"
                                                << platform::AssociationMimeType("log") << "=other.desktop\n";
    std::ofstream(xdg / "data/applications/upper.desktop") << "[Desktop Entry]\nExec=" << command << "\n";
    std::ofstream(xdg / "data/applications/other.desktop") << "[Desktop Entry]\nExec=\"/usr/bin/less\" %f\n";
    FileAssociationMap map;
    PluginMgr::Instance().GetFileAssociations(map);
    EXPECT_EQ(Associated(map), "log=Extended Log Format File-;rlog=Regular Expression Log-;txt=Text File+;");
}

TEST_F(RegistryFiles, TheNextFileOfASeriesHasTheNextNumber)
{
    for (const char* name : {"trace_0009.log", "trace_0010.log", "trace_10.log", "traceX_10.log", "trace_0011.log",
                             "other_10.log", "trace_10.txt", "trace.log", "TRACE_1.LOG", "trace_2.log"})
        LogFileWriter(logs / name).Append("x\n");
    const std::string mask = "[_ \\-](\\d+)";
    OpenCurrent(logs / "trace_0009.log");
    // 0010, 10 and X_10 all have the value 10; the one listed later wins. Names are listed in
    // the order of their upper-case forms, where "X" comes before "_".
    EXPECT_EQ(PluginMgr::Instance().FindNextFileInSeries(mask), logs / "trace_10.log");

    OpenCurrent(logs / "trace_10.log");
    EXPECT_EQ(PluginMgr::Instance().FindNextFileInSeries(mask), logs / "trace_0011.log");

    // No number: the series starts at 1.
    OpenCurrent(logs / "trace.log");
    EXPECT_EQ(PluginMgr::Instance().FindNextFileInSeries(mask), logs / "TRACE_1.LOG");

    OpenCurrent(logs / "trace_0011.log");
    EXPECT_EQ(PluginMgr::Instance().FindNextFileInSeries(mask), "");
    EXPECT_EQ(PluginMgr::Instance().FindNextFileInSeries("([_])(\\d+)"), "") << "two groups never match";
}

TEST_F(RegistryFiles, OnlyPlainFileTypesHaveSeries)
{
    LogFileWriter(logs / "a_1.rlog").Append("x\n");
    LogFileWriter(logs / "a_2.rlog").Append("x\n");
    PluginMgr& registry = PluginMgr::Instance();
    ASSERT_EQ(registry.SelectSourceForFile(logs / "a_1.rlog", -1), 1);
    registry.GetCurrentSource()->Open((logs / "a_1.rlog").c_str());
    EXPECT_EQ(registry.GetCurrentTypeKind(), TypeKindFileWithProfile);
    EXPECT_EQ(registry.FindNextFileInSeries("_(\\d+)"), "");
    ASSERT_EQ(registry.SelectSourceForFile("windows event log.application", -1), 1);
    EXPECT_EQ(registry.FindNextFileInSeries("_(\\d+)"), "");
}

TEST_F(RegistryFiles, APatternThatSpansAFolderFindsNothing)
{
    fs::create_directories(logs / "x.d");
    LogFileWriter(logs / "x.d/trace").Append("x\n");
    LogFileWriter(logs / "x1.d").Append("x\n");
    OpenCurrent(logs / "x.d/trace");
    EXPECT_EQ(PluginMgr::Instance().FindNextFileInSeries("_(\\d+)"), "");
}

TEST_F(RegistryFiles, AnInvalidMaskIsReportedAndFindsNothing)
{
    std::vector<std::pair<std::string, unsigned>> boxes;
    MessageBoxHandler old = SetMessageBoxHandler([&](const std::string& text, unsigned style) {
        boxes.emplace_back(text, style);
        return IDOK;
    });
    OpenCurrent(logs / "trace_1.log");
    EXPECT_EQ(PluginMgr::Instance().FindNextFileInSeries("_(\\d+"), "");
    SetMessageBoxHandler(old);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].first;
    const std::string expectedEnd = ": _(\\d+\nError parsing file series mask.  5, Mismatched '(' and ')'.";
    ASSERT_GE(text.size(), expectedEnd.size()) << text;
    EXPECT_EQ(text.substr(text.size() - expectedEnd.size()), expectedEnd) << text;
    EXPECT_GT(text.size(), expectedEnd.size()) << "the library's own description comes first";
    EXPECT_TRUE(boxes[0].second & MB_ICONERROR);
}
