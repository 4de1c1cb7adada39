// The import of first-version filter files: the reader's elements, the conversion of
// expressions into the filter language (every result parsed back), the file's fate and the
// one-time offer of the registry's last filter set.

#include "FilterTestSupport.h"

#include "core/XmlParserError.h"
#include "filterlang/BoolExp.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filters/FirstVersionImport.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace filtertest;
using namespace firstversion;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// A source with a single Message column that overrides only the type name. The conversion cases
// expect names such as $File and $Subsystem for column numbers, and this source has no such
// columns, so those names can't come from its column list.
class VendorSource : public MemoryLogSource {
public:
    VendorSource() : MemoryLogSource({{"Message", "Message"}}, 0) {}
    const char* GetTypeName() override { return "QORV.qorvlog"; }
};

// Whether the text parses over a symbol table made without a source (every name is known).
::testing::AssertionResult Parses(const std::string& text)
{
    // A new table for each call keeps one text's parse from affecting the next.
    bel::BoolExp expression(bel::MakeLogEntrySymbolTable(nullptr, {}));
    bel::ParseErrors errors;
    if (expression.Parse(text, errors))
        return ::testing::AssertionSuccess();
    // The failure carries the text and the parser's errors, so a failing row in a table of cases
    // can be understood from the test log alone.
    return ::testing::AssertionFailure() << "does not parse: [" << text << "]\n" << bel::FormatParseErrors(errors);
}

// Nothing is caught here: an XmlParserError from a malformed document leaves through this helper
// and fails the calling test.
XmlFilterDoc ParseDoc(const std::string& xml)
{
    XmlFilterDoc doc;
    ParseFilterDoc(xml, doc);
    return doc;
}

// The filter text of a document holding one set with the given expressions, resolved
// against the source.
std::string ConvertSetXml(const std::string& expressions, LogSource* source = nullptr)
{
    // The expressions are pasted in as raw XML. The cases put attribute values in single quotes,
    // so a double quote can stand in a text unescaped.
    XmlFilterDoc doc = ParseDoc("<FilterDoc><FilterSet desc='d'>" + expressions + "</FilterSet></FilterDoc>");
    // GoogleTest's fatal assertions need a function returning void, so this check in a function
    // returning a string is a non-fatal one.
    EXPECT_EQ(doc.sets.size(), 1u);
    // ConvertSet is given no source, so column numbers must be turned into names first. The inner
    // loop follows next, because links of a chain have columns of their own and are not in the
    // set's expressions list.
    for (const auto& e : doc.sets[0]->expressions)
        for (FilterExpression* x = e.get(); x; x = x->next.get())
            x->ResolveColumn(source);
    return ConvertSet(*doc.sets[0]);
}

// One row of the conversion table: a name shown when the row fails, the XML placed inside a
// FilterSet, and the exact filter text expected, line breaks and tabs included.
struct ConversionCase {
    const char* name;
    const char* expressions;
    const char* text;
    // A set without an enabled condition gives an empty filter, as a new filter is.
    bool empty = false;
};

// Expressions name their column "Message" unless a case says otherwise.
const ConversionCase ConversionCases[] = {
    {"bare word", "<FilterExp2 columnName='Message' text='Timeout'/>", "Timeout\n"},
    {"match case quotes", "<FilterExp2 columnName='Message' text='Timeout' matchcase='yes'/>", "\"Timeout\"\n"},
    {"blank is quoted", "<FilterExp2 columnName='Message' text='time out'/>", "\"time out\"\n"},
    {"one letter is quoted", "<FilterExp2 columnName='Message' text='x'/>", "\"x\"\n"},
    {"keyword-like word keeps its meaning", "<FilterExp2 columnName='Message' text='android'/>",
     "$Message icontains \"android\"\n"},
    {"column with blank", "<FilterExp2 columnName='Thread Id' text='12'/>", "$(Thread Id) icontains \"12\"\n"},
    {"column match case", "<FilterExp2 columnName='Level' text='Error' matchcase='Y'/>", "$Level ~ \"Error\"\n"},
    {"regular expression", "<FilterExp2 columnName='Message' text='a\\d+' regexp='yes'/>",
     "$Message iregex_search \"a\\d+\"\n"},
    {"regexp clears whole word", "<FilterExp2 columnName='Message' text='ab' regexp='y' matchwholeword='y'/>",
     "$Message iregex_search \"ab\"\n"},
    {"whole word", "<FilterExp2 columnName='Message' text='Timeout' matchwholeword='y' matchcase='y'/>",
     "$Message =~ \"\\bTimeout\\b\"\n"},
    {"whole word escapes the pattern", "<FilterExp2 columnName='Message' text='C++ a.b' matchwholeword='y'/>",
     "$Message iregex_search \"\\bC\\+\\+ a\\.b\\b\"\n"},
    {"string escapes", "<FilterExp2 columnName='Message' text='say \"hi\" \\n \\x'/>",
     "\"say \\\"hi\\\" \\\\n \\x\"\n"},
    {"single percent stays", "<FilterExp2 columnName='Message' text='50%'/>", "\"50%\"\n"},
    {"variable", "<FilterExp2 columnName='Message' text='%user%'/>", "\"%user\"\n"},
    {"variable with blank", "<FilterExp2 columnName='Message' text='id=%my var% end'/>", "\"id=%(my var) end\"\n"},
    {"variable in a whole word", "<FilterExp2 columnName='Message' text='a.%my var%' matchwholeword='y'/>",
     "$Message iregex_search \"\\ba\\.%(my var)\\b\"\n"},
    {"or of enabled", "<FilterExp2 columnName='Message' text='aa'/><FilterExp2 columnName='Message' text='bb'/>",
     "aa\nOR bb\n"},
    {"disabled first",
     "<FilterExp2 columnName='Message' text='aa' enabled='no'/><FilterExp2 columnName='Message' text='bb'/>"
     "<FilterExp2 columnName='Message' text='cc' enabled='n'/>",
     "\n//aa\nbb\n//OR cc\n"},
    {"one excluded",
     "<FilterExp2 columnName='Message' text='aa'/><FilterExp2 columnName='Message' text='bb' "
     "exclusive='y'/>",
     "aa\nAND NOT (bb)\n"},
    {"several excluded",
     "<FilterExp2 columnName='Message' text='aa'/><FilterExp2 columnName='Message' text='bb' exclusive='y' "
     "enabled='n'/><FilterExp2 columnName='Message' text='cc' exclusive='y'/><FilterExp2 columnName='Message' "
     "text='dd' exclusive='y'/>",
     "aa\nAND NOT (\n//\tbb\n\tcc\n\tOR dd\n)\n"},
    {"excluded all disabled",
     "<FilterExp2 columnName='Message' text='aa'/><FilterExp2 columnName='Message' text='bb' exclusive='y' "
     "enabled='n'/><FilterExp2 columnName='Message' text='cc' exclusive='y' enabled='n'/>",
     "aa\n//\tbb\n//\tOR cc\n"},
    {"chain of three",
     "<FilterExp2 columnName='Message' text='aa'><FilterExp2 columnName='Message' text='bb' enabled='n'/>"
     "<FilterExp2 columnName='Message' text='cc'/></FilterExp2>",
     "(aa AND bb AND cc)\n"},
    {"older numbering", "<FilterExp column='4' text='x1'/><FilterExp2 column='4' text='x2'/>",
     "$(Ctx Attrib 1) icontains \"x1\"\nOR $File icontains \"x2\"\n"},
    {"older numbering other values",
     "<FilterExp column='5' text='aa'/><FilterExp column='7' text='bb'/>"
     "<FilterExp column='2' text='cc'/>",
     "$File icontains \"aa\"\nOR $Subsystem icontains \"bb\"\nOR $Time icontains \"cc\"\n"},
    {"no expressions", "", "\n", true},
    {"all disabled", "<FilterExp2 columnName='Message' text='aa' enabled='n'/>", "\n//aa\n", true},
    {"only excluded", "<FilterExp2 columnName='Message' text='aa' exclusive='y'/>", "\nAND NOT (aa)\n"},
    {"unknown number", "<FilterExp2 column='15' text='aa'/>", "$([UNKNOWN 15]) icontains \"aa\"\n"},
};

} // namespace

// Each row is converted and compared, then parsed back, which catches an expected text that is
// itself not valid in the filter language.
TEST(FirstVersionConversion, ExpressionsChainsColumnsVariablesAndQuoting)
{
    VendorSource vendor;
    for (const ConversionCase& c : ConversionCases) {
        const std::string text = ConvertSetXml(c.expressions, &vendor);
        // In "disabled first", aa is off and becomes the comment //aa after an empty line; bb is
        // then the first enabled condition and gets no OR; cc is off too, so its whole line, OR
        // included, is commented out.
        EXPECT_EQ(text, c.text) << c.name;
        // The rows marked empty give just a line break, with or without commented conditions, so
        // they hold no expression to parse.
        if (!c.empty) {
            EXPECT_TRUE(Parses(text)) << c.name;
        }
    }
}

// With an ordinary source, a number is a zero-based index into the columns of the log that is
// open.
TEST(FirstVersionConversion, ColumnNumbersFollowTheOpenSource)
{
    auto source = MakeSource(); // Time, Level, Message
    // Column 1 is the second of Time, Level, Message, hence $Level.
    EXPECT_EQ(ConvertSetXml("<FilterExp2 column='1' text='aa'/>", source.get()), "$Level icontains \"aa\"\n");
    // Three columns have the indexes 0 to 2, so 3 is the first one out of range. The number is
    // kept in the placeholder name, which needs parentheses because it contains a blank.
    EXPECT_EQ(ConvertSetXml("<FilterExp2 column='3' text='aa'/>", source.get()), "$([UNKNOWN 3]) icontains \"aa\"\n");
    // No log open: only names read from the file are known.
    EXPECT_EQ(ConvertSetXml("<FilterExp2 column='0' text='aa'/>"), "$([UNKNOWN 0]) icontains \"aa\"\n");
    // A name in the file is enough by itself: it is used although the number is negative and no
    // source is given.
    EXPECT_EQ(ConvertSetXml("<FilterExp2 column='-2' columnName='Topic' text='aa'/>"), "$Topic icontains \"aa\"\n");
}

// A long chain (links as siblings or nested) is read, copied, converted and freed in linear time
// and without deep recursion.
TEST(FirstVersionConversion, ALongChainWritesEachLinkOnce)
{
    // The aa element stays open, so that everything added below becomes a link of its chain and
    // not another expression of the set.
    std::string xml = "<FilterDoc><FilterSet><FilterExp2 columnName='Message' text='aa'>";
    // These links are closed at once and are siblings directly under aa.
    for (int i = 0; i < 100000; ++i)
        xml += "<FilterExp2 columnName='Message' text='bb'/>";
    // These links are left open, so each lies inside the one before it, 200 levels deep, until the
    // next loop closes them.
    for (int i = 0; i < 200; ++i)
        xml += "<FilterExp2 columnName='Message' text='cc'>";
    for (int i = 0; i < 200; ++i)
        xml += "</FilterExp2>";
    xml += "</FilterExp2></FilterSet></FilterDoc>";
    XmlFilterDoc doc = ParseDoc(xml);
    // The copy is made from the head alone and must bring all 100,200 links with it. The copy and
    // the document are both freed at the end of the test, so destruction is exercised on two long
    // chains.
    const FilterExpression copy = *doc.sets[0]->expressions[0];
    const std::string text = ConvertFirstVersionExpression(copy);
    // " AND bb" and " AND cc" are both 7 characters long, so the size is 4 + 100,200 * 7 =
    // 701,404. A link lost or written twice would change it.
    EXPECT_EQ(text.size(), std::string("(aa)").size() + 100200 * std::string(" AND bb").size());
    EXPECT_EQ(text.rfind("(aa AND bb AND bb", 0), 0u);
    // The last 8 characters show that the nested links come after the siblings and that the
    // parenthesis is closed once, at the very end.
    EXPECT_EQ(text.substr(text.size() - 8), " AND cc)");
}

// A group label is the file name without its folder, with either kind of slash, cut at the first
// dot: a.b.Flt.xml gives "a", and .Flt.xml gives an empty label. A filter label loses the variable
// but keeps the blank before it.
TEST(FirstVersionConversion, LabelsComeFromTheFileNameAndTheDescription)
{
    EXPECT_EQ(GroupLabel("/x/My Filters.Flt.xml"), "My Filters");
    EXPECT_EQ(GroupLabel("C:\\v1\\a.b.Flt.xml"), "a");
    EXPECT_EQ(GroupLabel("/x/.Flt.xml"), "");
    EXPECT_EQ(FilterLabel("Calls %id%"), "Calls ");
    EXPECT_EQ(FilterLabel("Plain"), "Plain");
}

// The accepted document mixes the tolerated oddities: a FilterDoc inside a FilterDoc, whose set
// lands in the same flat list as the outer one, unknown attributes on sets and expressions, and
// yes and no in mixed case.
TEST(FirstVersionReader, AcceptsItsElementsAndRejectsTheRest)
{
    XmlFilterDoc doc = ParseDoc("<?xml version=\"1.0\"?>\n<FilterDoc>\n <FilterDoc><FilterSet desc='one' "
                                "expanded='Yes' other='x'>\n  <FilterExp2 text='t' unknown='1' enabled='No' "
                                "exclusive='yes' column='12abc'/>\n </FilterSet></FilterDoc>\n"
                                " <FilterSet desc='two'/>\n</FilterDoc>\n");
    ASSERT_EQ(doc.sets.size(), 2u);
    EXPECT_EQ(doc.sets[0]->description, "one");
    EXPECT_TRUE(doc.sets[0]->expanded);
    ASSERT_EQ(doc.sets[0]->expressions.size(), 1u);
    const FilterExpression& e = *doc.sets[0]->expressions[0];
    EXPECT_FALSE(e.enabled);
    EXPECT_TRUE(e.exclusive);
    // The number is read from the leading digits of "12abc" and the rest is dropped.
    EXPECT_EQ(e.column, 12);
    EXPECT_FALSE(e.olderNumbering);
    EXPECT_EQ(doc.sets[1]->expressions.size(), 0u);

    // A copy carries the whole chain.
    XmlFilterDoc chained = ParseDoc("<FilterDoc><FilterSet><FilterExp text='a'><FilterExp2 text='b'>"
                                    "<FilterExp text='c'/></FilterExp2></FilterExp></FilterSet></FilterDoc>");
    const FilterExpression copy = *chained.sets[0]->expressions[0];
    // Fatal, because the checks below dereference both links.
    ASSERT_TRUE(copy.next && copy.next->next);
    EXPECT_TRUE(copy.olderNumbering);
    EXPECT_TRUE(copy.next->chained);
    // The numbering belongs to each link, not to the chain: FilterExp sets olderNumbering and
    // FilterExp2 does not, so the three links give true, false, true.
    EXPECT_FALSE(copy.next->olderNumbering);
    EXPECT_EQ(copy.next->next->text, "c");
    EXPECT_TRUE(copy.next->next->olderNumbering);

    // The bad documents cover an attribute on FilterDoc, an unknown element at each of the three
    // levels, text inside a set or an expression, and a document that ends too early.
    for (const char* bad : {
             "<FilterDoc version='1'/>",
             "<FilterDoc><Other/></FilterDoc>",
             "<FilterDoc><FilterSet><Other/></FilterSet></FilterDoc>",
             "<FilterDoc><FilterSet><FilterExp2><Other/></FilterExp2></FilterSet></FilterDoc>",
             "<FilterDoc><FilterSet>text</FilterSet></FilterDoc>",
             "<FilterDoc><FilterSet><FilterExp2>text</FilterExp2></FilterSet></FilterDoc>",
             "<FilterDoc><FilterSet>",
         }) {
        // A new document for each case, so nothing read before one error can reach the next case.
        XmlFilterDoc rejected;
        EXPECT_THROW(ParseFilterDoc(bad, rejected), XmlParserError) << bad;
    }
}

class FirstVersionImportTest : public ::testing::Test {
protected:
    // Declared before the manager: members are built in this order and destroyed in reverse, so
    // HOME points to the temporary folder for the manager's whole life.
    HomeSandbox home;
    FilterMgr mgr;

    void SetUp() override
    {
        // Every test starts before the registry offer was made.
        RegistryKey::Open(HKEY_CURRENT_USER, GetProfileKeyPath(FilterMgr::SettingsSection), true)
            .DeleteValue(ImportVersionSetting);
        // Without a stored path there is no filter set to offer, so the tests about files in the
        // folder get no question.
        RegistryKey::Open(HKEY_CURRENT_USER, FirstVersionKey, true).DeleteValue(LastFilterSetValue);
        // Called for its effect, not its result: the tests write straight into this folder, and an
        // ofstream does not create missing folders.
        mgr.GetFiltersFolder();
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the import runs.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
        return bytes;
    }
};

// Two sets: one with a variable in its description and one condition, and one with no conditions,
// which must still become a filter.
const char* const GoodFile = "<FilterDoc><FilterSet desc='Calls %id%'><FilterExp2 columnName='Message' text='aa'/>"
                             "</FilterSet><FilterSet desc='Second'/></FilterDoc>";

// A file that parsed is deleted once its group is written; a broken one stays, and so does a
// good one whose group could not be written.
TEST_F(FirstVersionImportTest, AFileIsDeletedOnlyAfterItsGroupIsSaved)
{
    // The upper-case ending checks that first-version files are recognised whatever the case of
    // their extension.
    Write(home.Filters() + "Good.FLT.XML", GoodFile);
    Write(home.Filters() + "Broken.Flt.xml", "<FilterDoc><FilterSet>");
    MessageBoxRecorder boxes(IDNO);
    ImportFirstVersionFilters(mgr, nullptr);

    EXPECT_TRUE(fs::exists(home.Filters() + "Broken.Flt.xml"));
    EXPECT_FALSE(fs::exists(home.Filters() + "Good.FLT.XML"));
    // The good file is imported silently, so the single box belongs to the broken one.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    ASSERT_EQ(mgr.GetGroups().size(), 1u);
    const FilterMgr::FilterGroupInfo& group = mgr.GetGroups()[0];
    EXPECT_EQ(group.label, "Good");
    EXPECT_FALSE(group.modified);
    ASSERT_EQ(group.filters.size(), 2u);
    EXPECT_EQ(group.filters[0]->label, "Calls ");
    EXPECT_EQ(group.filters[0]->text, "aa\n");
    EXPECT_EQ(group.filters[1]->text, "\n");
    const std::string saved = Read(home.Filters() + "Good.fltx");
    // The line break that ends the filter text is stored as a character reference.
    EXPECT_THAT(saved, HasSubstr("<Filter label='Calls '>aa&#10;</Filter>"));

    // Loading the folder afterwards shows the group once.
    mgr.LoadGroups();
    // Only groups with this label are counted, so other groups in the folder would not disturb the
    // check.
    int named = 0;
    for (const auto& g : mgr.GetGroups())
        named += g.label == "Good";
    EXPECT_EQ(named, 1);

    // The group's file cannot be written (its temporary file's name is too long): the group
    // stays in memory, modified, and the first-version file stays.
    FilterMgr second;
    // This name has 245 + 8 = 253 characters, within the usual limit of 255, so the test can
    // create it. The group's own file would have 250, which leaves little room for a temporary
    // name.
    const std::string longName = std::string(245, 'k') + ".Flt.xml";
    Write(home.Filters() + longName, GoodFile);
    boxes.boxes.clear();
    ImportFirstVersionFilters(second, nullptr);
    EXPECT_TRUE(fs::exists(home.Filters() + longName));
    ASSERT_FALSE(second.GetGroups().empty());
    EXPECT_EQ(second.GetGroups().back().label, std::string(245, 'k'));
    EXPECT_TRUE(second.GetGroups().back().modified);
    // Broken.Flt.xml is still in the folder and is tried again, which accounts for the first box;
    // its text is left open.
    EXPECT_THAT(boxes.Texts(), ElementsAre(::testing::_, HasSubstr("Error saving filter file: ")));
}

// An empty label is replaced by a fixed name when the group is made; GroupLabel itself returns the
// empty string.
TEST_F(FirstVersionImportTest, AFileWithoutALabelMakesAnUnnamedGroup)
{
    Write(home.Filters() + ".Flt.xml", GoodFile);
    ImportFirstVersionFilters(mgr, nullptr);
    ASSERT_EQ(mgr.GetGroups().size(), 1u);
    EXPECT_EQ(mgr.GetGroups()[0].label, "[Unnamed Group]");
}

// The registry's last filter set is offered once, whatever the answer; the file stays.
TEST_F(FirstVersionImportTest, TheRegistryOfferIsMadeOnce)
{
    // The file lies outside the filters folder, so only the path in the registry can lead to it.
    const std::string outside = home.folder.Path() + "/Old Sets.Flt.xml";
    Write(outside, GoodFile);
    RegistryKey::Create(HKEY_CURRENT_USER, FirstVersionKey).SetString(LastFilterSetValue, outside);
    {
        MessageBoxRecorder boxes(IDNO);
        ImportFirstVersionFilters(mgr, nullptr);
        EXPECT_THAT(boxes.Texts(), ElementsAre("Import your Varnex v1 filter sets?"));
        EXPECT_EQ(boxes.boxes[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
        EXPECT_TRUE(mgr.GetGroups().empty());
        // The setting is written even when the answer is No, and that is what stops the question
        // from being asked again.
        EXPECT_EQ(GetProfileInt(FilterMgr::SettingsSection, ImportVersionSetting, 0), 1);
    }
    {
        // This recorder would answer Yes, so a repeated question would show up both as a box and
        // as an imported group. The block ends its life before the next recorder takes over.
        MessageBoxRecorder boxes(IDYES);
        ImportFirstVersionFilters(mgr, nullptr);
        EXPECT_THAT(boxes.Texts(), IsEmpty()) << "asked only once";
    }

    // Answered Yes: the group is made and the outside file kept.
    RegistryKey::Open(HKEY_CURRENT_USER, GetProfileKeyPath(FilterMgr::SettingsSection), true)
        .DeleteValue(ImportVersionSetting);
    MessageBoxRecorder yes(IDYES);
    ImportFirstVersionFilters(mgr, nullptr);
    ASSERT_EQ(mgr.GetGroups().size(), 1u);
    EXPECT_EQ(mgr.GetGroups()[0].label, "Old Sets");
    // Unlike a file found in the filters folder, this one is not deleted after its group is made.
    EXPECT_TRUE(fs::exists(outside));

    // A path longer than the first version could keep counts as none: no question.
    RegistryKey::Open(HKEY_CURRENT_USER, GetProfileKeyPath(FilterMgr::SettingsSection), true)
        .DeleteValue(ImportVersionSetting);
    RegistryKey::Create(HKEY_CURRENT_USER, FirstVersionKey).SetString(LastFilterSetValue, std::string(130, 'a'));
    yes.boxes.clear();
    ImportFirstVersionFilters(mgr, nullptr);
    EXPECT_THAT(yes.Texts(), IsEmpty());
    // The offer counts as made although no question was shown, so a usable path stored later would
    // not bring it up.
    EXPECT_EQ(GetProfileInt(FilterMgr::SettingsSection, ImportVersionSetting, 0), 1);
}
