#include "view/data/FindRun.h"

#include "core/MessageBox.h"
#include "helpers/MemoryLogSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Items map to entries item * 10; the source holds the texts of the Message column.
class FakeProgress : public FindProgress {
public:
    explicit FakeProgress(bool cancelAtOnce) : cancelAtOnce(cancelAtOnce) {}
    bool Create(const std::string& t, const std::string&, const std::string&) override
    {
        title = t;
        window = true;
        return true;
    }
    bool HasWindow() const override { return window; }
    void SetRange(int maximum) override
    {
        maximum_ = maximum;
        ranges.push_back(maximum);
    }
    void SetProgress(int) override {}
    void UpdateText(int) override {}
    void SetSpeedText(const std::string&) override {}
    void PumpMessages() override {}
    bool IsCancelled() const override { return cancelAtOnce && window; }
    void ShowNotFoundAndWait() override { waitedNotFound = true; }

    bool cancelAtOnce;
    bool window = false;
    bool waitedNotFound = false;
    std::string title;
    std::vector<int> ranges;
};

class FakeHost : public FindRunHost {
public:
    explicit FakeHost(MemoryLogSource& source) : source(source) {}
    int GetFirstSelectedItem() override { return selected; }
    unsigned ItemToEntry(int item) override
    {
        tested.push_back(item);
        return static_cast<unsigned>(item);
    }
    bool CacheHasRoom() override { return cacheRoom; }
    LogEntry* GetEntry(unsigned e, bool, int column) override
    {
        columnsRead.push_back(column);
        source.ReadEntry(e, &entry, column);
        return &entry;
    }
    unsigned GetTickCount() override { return tick += tickStep; }
    void Sleep(unsigned) override
    {
        if (--indexPasses == 0)
            indexRunning = false;
    }
    std::unique_ptr<FindProgress> MakeProgress() override
    {
        auto p = std::make_unique<FakeProgress>(cancel);
        progress = p.get();
        return p;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void SetStatusText(const std::string& text, unsigned flags) override
    {
        status = text;
        statusFlags = flags;
    }
    void Beep() override { ++beeps; }
    bool SelectFoundEntries() override { return selectFound; }
    void GoToEntry(unsigned e, bool) override { found = static_cast<int>(e); }
    void ShowFoundEntry(unsigned e, const std::string& text, bool, bool) override
    {
        found = static_cast<int>(e);
        markedText = text;
    }

    MemoryLogSource& source;
    MemoryLogEntry entry;
    int selected = -1;
    bool cacheRoom = true;
    bool selectFound = false;
    bool cancel = false;
    unsigned tick = 0;
    unsigned tickStep = 1;
    bool indexRunning = false;
    int indexPasses = 0;
    std::vector<int> tested;
    std::vector<int> columnsRead;
    std::vector<std::string> errors;
    std::string status;
    unsigned statusFlags = 0;
    int beeps = 0;
    int found = -1;
    std::string markedText;
    FakeProgress* progress = nullptr;
};

class FakeIndex : public FindIndexState {
public:
    explicit FakeIndex(FakeHost& host) : host(host) {}
    bool IsRunning() const override { return host.indexRunning; }
    FakeHost& host;
};

std::unique_ptr<MemoryLogSource> MakeSource(int rows)
{
    auto source = std::make_unique<MemoryLogSource>(
        std::vector<MemoryLogSource::Column>{{"Level", "Level"}, {"Message", "Message"}}, 1);
    for (int i = 0; i < rows; ++i)
        source->rows.push_back({i % 2 ? "Error" : "Info", "line " + std::to_string(i)});
    return source;
}

FindSettings Search(const std::string& text, bool up, bool wrap)
{
    FindSettings s;
    s.text = text;
    s.column = 1;
    s.searchUp = up;
    s.wrapSearch = wrap;
    return s;
}

} // namespace

TEST(FindRunTest, WalkOrderStopAndWrapFromEachStart)
{
    struct Case {
        int selected;
        bool up;
        bool wrap;
        std::vector<int> tested;
    };
    // Five items, a text that matches none: the order in which items are tested.
    const std::vector<Case> cases = {
        {-1, false, true, {0, 1, 2, 3, 4}},
        {-1, false, false, {0, 1, 2, 3, 4}},
        {-1, true, true, {4, 3, 2, 1, 0}},
        {-1, true, false, {4, 3, 2, 1, 0}},
        {2, false, true, {3, 4, 0, 1}},
        {0, false, true, {1, 2, 3, 4}},
        {2, true, true, {1, 0, 4, 3}},
        {4, true, true, {3, 2, 1, 0}},
        {2, false, false, {3, 4}},
        {2, true, false, {1, 0}},
        {4, false, false, {}},
        {0, true, false, {}},
    };
    auto source = MakeSource(5);
    for (const Case& c : cases) {
        FakeHost host(*source);
        host.selected = c.selected;
        FindRun run(Search("nowhere", c.up, c.wrap), 5, source.get(), nullptr);
        EXPECT_EQ(run.Execute(host, {}, true, true), FindRun::Result::NotFound);
        EXPECT_EQ(host.tested, c.tested) << "selected " << c.selected << " up " << c.up << " wrap " << c.wrap;
        EXPECT_EQ(host.beeps, 1);
        EXPECT_EQ(host.status, "Match not found: \"nowhere \" in Message" + std::string(c.up ? ", Backwards" : "") +
                                   (c.wrap ? ", Wrap Search" : ""));
        EXPECT_EQ(host.statusFlags, unsigned(MB_ICONINFORMATION));
    }
}

TEST(FindRunTest, MatchersAndTheirSwitches)
{
    struct Case {
        std::string text;
        bool regex;
        bool boolean;
        bool matchCase;
        bool wholeWord;
        int found;
    };
    auto source = MakeSource(8);
    source->rows[5][1] = "Disk full at 5";
    source->rows[6][1] = "a.b";
    const std::vector<Case> cases = {
        {"disk", false, false, false, false, 5},
        {"disk", false, false, true, false, -1},
        {"DISK FULL", false, false, false, true, 5},
        {"ful", false, false, false, true, -1},
        {"a.b", true, false, false, false, 6},
        {"ful+ at", true, false, false, false, 5}, // a regular expression
        {"line", true, false, false, true, 0},     // no special character: plain, whole word
        {"$Level eq \"Error\" AND $Message contains \"3\"", false, true, false, false, 3},
        {"$Message contains \"7\"\n", false, true, false, false, 7},
    };
    for (const Case& c : cases) {
        FakeHost host(*source);
        FindSettings s = Search(c.text, false, true);
        s.regularExpression = c.regex;
        s.booleanExpression = c.boolean;
        s.matchCase = c.matchCase;
        s.wholeWord = c.wholeWord;
        FindRun run(s, 8, source.get(), nullptr);
        run.Execute(host, {}, true, true);
        EXPECT_EQ(host.found, c.found) << c.text;
        EXPECT_TRUE(host.errors.empty()) << c.text;
        EXPECT_EQ(run.settings.regularExpression, c.regex) << "the run puts its switch back";
    }
}

TEST(FindRunTest, EntryTypeAndIndentLimit)
{
    auto source = MakeSource(4);
    FakeHost host(*source);
    FindSettings s;
    s.column = -1;
    s.entryType = 0;
    host.selected = 0;
    FindRun run(s, 4, source.get(), nullptr);
    EXPECT_EQ(run.Execute(host, {}, true, true), FindRun::Result::Found);
    EXPECT_EQ(host.found, 1); // MemoryLogEntry has type 0 everywhere
    s.maximumIndent = -2;     // every entry has indent 0, above the limit
    s.text = "line";
    s.column = 1;
    FakeHost again(*source);
    FindRun limited(s, 4, source.get(), nullptr);
    EXPECT_EQ(limited.Execute(again, {}, true, true), FindRun::Result::NotFound);
}

TEST(FindRunTest, ParseErrorsNameTheirLineAndPositionAndStopTheRun)
{
    // An error at the end of the last line: the line feed behind it does not open a new line.
    bel::ParseErrors errors{{0, "first"}, {4, "second"}, {8, "third"}};
    EXPECT_EQ(FindRun::FormatParseErrors("abcd\nefg\n", errors),
              "Boolean expression parsing error:\n1: first\n2: second on line 1\n3: third on line 2 at position 4\n");

    auto source = MakeSource(3);
    FakeHost host(*source);
    FindSettings s = Search("$Message contains", false, true);
    s.booleanExpression = true;
    FindRun run(s, 3, source.get(), nullptr);
    EXPECT_EQ(run.Execute(host, {}, true, true), FindRun::Result::Failed);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].rfind("Boolean expression parsing error:\n1: ", 0), 0u) << host.errors[0];
    EXPECT_TRUE(host.tested.empty());

    FakeHost regexHost(*source);
    FindSettings r = Search("(unclosed", false, true);
    r.regularExpression = true;
    FindRun regexRun(r, 3, source.get(), nullptr);
    EXPECT_EQ(regexRun.Execute(regexHost, {}, true, true), FindRun::Result::Failed);
    ASSERT_EQ(regexHost.errors.size(), 1u);
    EXPECT_NE(regexHost.errors[0].find("\nError="), std::string::npos);
}

TEST(FindRunTest, FullCacheReadsTheColumnsTheSearchNeeds)
{
    auto source = MakeSource(3);
    struct Case {
        std::string text;
        bool boolean;
        int column;
    };
    const std::vector<Case> cases = {
        {"zzz", false, 1},                                   // plain: the searched column
        {"$Level eq \"x\"", true, 0},                        // the one column it names
        {"$Level eq \"x\" AND $Message eq \"y\"", true, -1}, // several: all columns
    };
    for (const Case& c : cases) {
        FakeHost host(*source);
        host.cacheRoom = false;
        FindSettings s = Search(c.text, false, false);
        s.booleanExpression = c.boolean;
        FindRun run(s, 3, source.get(), nullptr);
        run.Execute(host, {}, true, true);
        ASSERT_FALSE(host.columnsRead.empty());
        EXPECT_EQ(host.columnsRead[0], c.column) << c.text;
    }
}

TEST(FindRunTest, FoundTextSelectFoundEntriesAndUserVariables)
{
    auto source = MakeSource(4);
    FakeHost host(*source);
    host.selectFound = true;
    FindSettings s = Search("line 2", false, true);
    s.matchCase = true;
    FindRun run(s, 4, source.get(), nullptr);
    EXPECT_EQ(run.Execute(host, {}, true, true), FindRun::Result::Found);
    EXPECT_EQ(host.found, 2);
    EXPECT_EQ(host.markedText, "line 2");
    EXPECT_EQ(host.status, "Found \"line 2 \" in Message, Match Case, Wrap Search");

    FakeHost varHost(*source);
    FindSettings v = Search("$Message eq %wanted", false, true);
    v.booleanExpression = true;
    FindRun varRun(v, 4, source.get(), nullptr);
    EXPECT_EQ(varRun.Execute(varHost, {{"wanted", "line 3"}}, true, true), FindRun::Result::Found);
    EXPECT_EQ(varHost.found, 3);
    EXPECT_TRUE(varHost.markedText.empty());
}

TEST(FindRunTest, EmptyTextDoesNothingAndNoItemsReportsNotFound)
{
    auto source = MakeSource(3);
    FakeHost host(*source);
    FindRun empty(Search("", false, true), 3, source.get(), nullptr);
    EXPECT_EQ(empty.Execute(host, {}, true, true), FindRun::Result::Failed);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_TRUE(host.status.empty());

    FindRun none(Search("x", false, true), 0, source.get(), nullptr);
    EXPECT_EQ(none.Execute(host, {}, true, true), FindRun::Result::NotFound);
    EXPECT_EQ(host.beeps, 1);
}

TEST(FindRunTest, SlowRunShowsProgressAndCancelEndsQuietly)
{
    auto source = MakeSource(50);
    FakeHost host(*source);
    host.tickStep = 300; // each step takes longer than the two seconds add up quickly
    host.cancel = true;
    FindRun run(Search("nowhere", false, true), 50, source.get(), nullptr);
    EXPECT_EQ(run.Execute(host, {}, true, true), FindRun::Result::Cancelled);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_TRUE(host.status.empty());
    EXPECT_LT(host.tested.size(), 50u);

    FakeHost slow(*source);
    slow.tickStep = 300;
    FindRun notFound(Search("nowhere", true, false), 50, source.get(), nullptr);
    EXPECT_EQ(notFound.Execute(slow, {}, true, true), FindRun::Result::NotFound);
    ASSERT_NE(slow.progress, nullptr);
    EXPECT_EQ(slow.tested.size(), 50u);
}

TEST(FindRunTest, EndOfListWaitsForTheIndexUnlessGoingUpWithoutWrap)
{
    auto source = MakeSource(3);
    {
        FakeHost host(*source);
        FakeIndex index(host);
        host.indexRunning = true;
        host.indexPasses = 3;
        host.selected = 1;
        FindRun run(Search("nowhere", false, true), 3, source.get(), &index);
        run.Execute(host, {}, true, true);
        EXPECT_FALSE(host.indexRunning) << "waited until the index ended";
        EXPECT_EQ(host.tested, (std::vector<int>{2, 0}));
    }
    {
        FakeHost host(*source);
        FakeIndex index(host);
        host.indexRunning = true;
        host.indexPasses = 3;
        host.selected = 0;
        FindRun run(Search("nowhere", true, false), 3, source.get(), &index);
        run.Execute(host, {}, true, true);
        EXPECT_TRUE(host.indexRunning) << "stopped at once";
    }
}
