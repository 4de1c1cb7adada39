#include "filterlang/Scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

using bel::Scalar;
using bel::ScalarType;

namespace {

Scalar Str(const char* s)
{
    return Scalar(s);
}

Scalar Real(float f)
{
    return Scalar(f);
}

} // namespace

TEST(Scalar, ConstructionGivesTheFourTypes)
{
    EXPECT_EQ(Scalar().GetType(), ScalarType::Integer);
    EXPECT_EQ(Scalar().ToInteger(), 0);
    EXPECT_STREQ(Scalar(true).TypeName(), "Boolean");
    EXPECT_STREQ(Scalar(3).TypeName(), "Integer");
    EXPECT_STREQ(Real(1.5f).TypeName(), "Real");
    EXPECT_STREQ(Str("x").TypeName(), "String");
    EXPECT_STREQ(Scalar(std::string("x")).TypeName(), "String");
    EXPECT_STREQ(Scalar::TypeName(7), "unknown");
    EXPECT_STREQ(Scalar::TypeName(-1), "unknown");
    EXPECT_TRUE(Scalar::True.IsBoolean() && Scalar::True.ToBool());
    EXPECT_TRUE(Scalar::False.IsBoolean() && !Scalar::False.ToBool());
}

TEST(Scalar, TruthRule)
{
    struct Case {
        Scalar value;
        bool expected;
    };
    const Case cases[] = {
        {Str(""), true},       {Str("0"), false},
        {Str("false"), false}, {Str("FALSE"), true},
        {Str("False"), true},  {Str("no"), false},
        {Str("NO"), true},     {Str("no "), true},
        {Str(" no"), true},    {Str("00"), true},
        {Scalar(-1), true},    {Scalar(0), false},
        {Real(0.0f), false},   {Real(-0.0f), false},
        {Real(0.25f), true},   {Real(std::numeric_limits<float>::quiet_NaN()), false},
        {Scalar(true), true},  {Scalar(false), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.ToBool(), c.expected) << c.value.TypeName() << " " << c.value.ToString();
}

TEST(Scalar, IntegerValueOfTexts)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"12", 12},
        {" 42", 42},
        {"\t\n42", 42},
        {"-17", -17},
        {"+17", 17},
        {"42x", 0},
        {"12 ", 0},
        {"4 2", 0},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"0x10", 0},
        {"12abc", 0},
        {"- 1", 0},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"-99999999999999999999999", std::numeric_limits<int>::min()},
        {"000000000000000000000000007", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(c.text).ToInteger(), c.expected) << '"' << c.text << '"';
}

TEST(Scalar, IntegerValueOfOtherTypes)
{
    EXPECT_EQ(Scalar(true).ToInteger(), 1);
    EXPECT_EQ(Scalar(false).ToInteger(), 0);
    EXPECT_EQ(Real(2.9f).ToInteger(), 2);
    EXPECT_EQ(Real(-2.9f).ToInteger(), -2);
    // Out of range and not-a-number saturate or give 0 instead of being undefined.
    EXPECT_EQ(Real(1e20f).ToInteger(), std::numeric_limits<int>::max());
    EXPECT_EQ(Real(-1e20f).ToInteger(), std::numeric_limits<int>::min());
    EXPECT_EQ(Real(std::numeric_limits<float>::infinity()).ToInteger(), std::numeric_limits<int>::max());
    EXPECT_EQ(Real(std::numeric_limits<float>::quiet_NaN()).ToInteger(), 0);
}

TEST(Scalar, RealValueOfTexts)
{
    struct Case {
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {"1.5", 1.5f}, {" -2.25", -2.25f}, {"+3", 3.0f},  {"1e3", 1000.0f}, {".5", 0.5f},
        {"5.", 5.0f},  {"2.5E-1", 0.25f},  {"", 0.0f},    {"1.5x", 0.0f},   {"1,5", 0.0f},
        {"abc", 0.0f}, {"1.5 ", 0.0f},     {"+-1", 0.0f}, {"1e-400", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Str(c.text).ToReal(), c.expected) << '"' << c.text << '"';
    EXPECT_TRUE(std::isinf(Str("1e400").ToReal()));
    EXPECT_TRUE(std::isinf(Str("1e39").ToReal()));
    EXPECT_LT(Str("-1e400").ToReal(), 0.0f);
    EXPECT_FLOAT_EQ(Scalar(7).ToReal(), 7.0f);
    EXPECT_FLOAT_EQ(Scalar(true).ToReal(), 1.0f);
}

TEST(Scalar, Rendering)
{
    EXPECT_EQ(Scalar(-5).ToString(), "-5");
    EXPECT_EQ(Scalar(std::numeric_limits<int>::min()).ToString(), "-2147483648");
    EXPECT_EQ(Scalar(true).ToString(), "true");
    EXPECT_EQ(Scalar(false).ToString(), "false");
    EXPECT_EQ(Str("as is").ToString(), "as is");
    EXPECT_EQ(Real(2.5f).ToString(), "2.5");
    EXPECT_EQ(Real(0.0f).ToString(), "0");
    EXPECT_EQ(Real(1e20f).ToString(), "1.00000002004e+20");
    EXPECT_EQ(Real(0.1f).ToString(), "0.10000000149");
    // The constant texts are shared, never written.
    EXPECT_EQ(&Scalar(true).ToString(), &Scalar::True.ToString());
}

TEST(Scalar, RenderingNeverShowsAnEarlierValue)
{
    Scalar v(1);
    EXPECT_EQ(v.ToString(), "1");
    v = Scalar(2);
    EXPECT_EQ(v.ToString(), "2");
    v.SetFromText("3");
    EXPECT_EQ(v.ToString(), "3");
    v.SetFromText("junk"); // unchanged
    EXPECT_EQ(v.ToString(), "3");

    Scalar r(1.5f);
    EXPECT_EQ(r.ToString(), "1.5");
    r.SetFromText("2.5");
    EXPECT_EQ(r.ToString(), "2.5");

    Scalar s("12");
    s.ConvertToInteger();
    EXPECT_EQ(s.GetType(), ScalarType::Integer);
    EXPECT_EQ(s.ToString(), "12");
    Scalar copy(v); // a copy of an Integer renders from its value
    EXPECT_EQ(copy.ToString(), "3");
}

TEST(Scalar, QuotedForm)
{
    EXPECT_EQ(Str("a\tb\"c\\d").ToQuotedString(), "\"a\\tb\\\"c\\\\d\"");
    EXPECT_EQ(Str("\b\n\v\f\r'").ToQuotedString(), "\"\\b\\n\\v\\f\\r\\'\"");
    EXPECT_EQ(Str("caf\xc3\xa9").ToQuotedString(), "\"caf\xc3\xa9\"");
    EXPECT_EQ(Str("").ToQuotedString(), "\"\"");
}

TEST(Scalar, ComparisonsTakeTheLeftOperandsType)
{
    struct Case {
        Scalar left;
        const char* op;
        Scalar right;
        bool expected;
    };
    const Case cases[] = {
        {Scalar(10), "==", Str("10"), true},
        {Str("10"), "==", Scalar(10), true},
        {Str("010"), "==", Scalar(10), false},
        {Scalar(10), "==", Str("010"), true},
        {Scalar(false), "==", Str("no"), true},
        {Scalar(true), "==", Str("yes"), true},
        {Scalar(true), "==", Str("0"), false},
        {Scalar(true), "!=", Str("0"), true},
        {Str("10"), "<", Str("9"), true},
        {Scalar(10), "<", Str("9"), false},
        {Str("ab"), "<", Str("abc"), true},
        {Str("abc"), ">", Str("ab"), true},
        {Str("\xc3\xa9"), ">", Str("z"), true}, // unsigned byte order
        {Scalar(true), ">", Scalar(0), true},
        {Scalar(true), "<=", Str("1"), true},
        {Scalar(false), "<", Scalar(-1), false},
        {Scalar(-1), "<", Scalar(0), true},
        {Scalar(5), ">=", Real(5.9f), true}, // right converted to Integer 5
        {Real(5.5f), ">", Scalar(5), true},
        {Real(5.5f), "==", Str("5.5"), true},
        {Str("5.5"), "==", Real(5.5f), true}, // "5.5" against its rendering "5.5"
        {Real(std::numeric_limits<float>::quiet_NaN()), "==", Real(1.0f), false},
        {Real(std::numeric_limits<float>::quiet_NaN()), "!=", Real(1.0f), true},
        {Real(std::numeric_limits<float>::quiet_NaN()), "<=", Real(1.0f), false},
        {Real(std::numeric_limits<float>::quiet_NaN()), ">=", Real(1.0f), false},
        {Str("b"), "<=", Str("b"), true},
        {Str("b"), ">=", Str("c"), false},
    };
    for (const Case& c : cases) {
        std::string op = c.op;
        bool got = op == "=="   ? c.left == c.right
                   : op == "!=" ? c.left != c.right
                   : op == "<"  ? c.left < c.right
                   : op == "<=" ? c.left <= c.right
                   : op == ">"  ? c.left > c.right
                                : c.left >= c.right;
        EXPECT_EQ(got, c.expected) << c.left.TypeName() << " " << c.left.ToString() << " " << op << " "
                                   << c.right.TypeName() << " " << c.right.ToString();
    }
}

TEST(Scalar, Arithmetic)
{
    struct Case {
        Scalar result;
        ScalarType type;
        const char* rendering;
    };
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();
    const Case cases[] = {
        {Str("3") - Scalar(5), ScalarType::Integer, "-2"},
        {Scalar(true) * Scalar(7), ScalarType::Integer, "7"},
        {Scalar(true) + Scalar(true), ScalarType::Integer, "2"},
        {Str("abc") + Scalar(1), ScalarType::Integer, "1"},
        {Str("4") * Str("5"), ScalarType::Integer, "20"},
        {Scalar(intMax) + Scalar(1), ScalarType::Integer, "-2147483648"},
        {Scalar(intMin) - Scalar(1), ScalarType::Integer, "2147483647"},
        {Scalar(65536) * Scalar(65536), ScalarType::Integer, "0"},
        {Scalar(7) / Scalar(2), ScalarType::Integer, "3"},
        {Scalar(-7) / Scalar(2), ScalarType::Integer, "-3"},
        {Scalar(7) + Real(2.9f), ScalarType::Integer, "9"},
        {Real(1.5f) + Scalar(1), ScalarType::Real, "2.5"},
        {Real(1.0f) / Real(4.0f), ScalarType::Real, "0.25"},
        {Real(1.0f) / Scalar(0), ScalarType::Real, "inf"},
        {Str("x") / Scalar(1), ScalarType::Integer, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.GetType(), c.type) << c.rendering;
        EXPECT_EQ(c.result.ToString(), c.rendering);
    }
}

TEST(Scalar, IntegerDivisionErrorsAreReportedNotUndefined)
{
    try {
        (void)(Scalar(1) / Scalar(0));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Integer division by zero.");
    }
    EXPECT_THROW((void)(Str("5") / Str("abc")), std::runtime_error);
    try {
        (void)(Scalar(std::numeric_limits<int>::min()) / Scalar(-1));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Integer division overflow: -2147483648 / -1.");
    }
}

TEST(Scalar, UnaryMinusAndNot)
{
    EXPECT_EQ((-Str("12")).ToString(), "-12");
    EXPECT_EQ((-Str("12")).GetType(), ScalarType::Integer);
    EXPECT_EQ((-Str("x")).ToString(), "0");
    EXPECT_EQ((-Scalar(5)).ToString(), "-5");
    EXPECT_EQ((-Scalar(std::numeric_limits<int>::min())).ToString(), "-2147483648");
    EXPECT_EQ((-Scalar(true)).GetType(), ScalarType::Boolean);
    EXPECT_FALSE((-Scalar(true)).ToBool());
    EXPECT_EQ((-Real(2.5f)).ToString(), "-2.5");

    EXPECT_TRUE(!Scalar(false));
    EXPECT_FALSE(!Scalar(true));
    for (const Scalar& v : {Scalar(1), Str("false"), Real(0.0f)}) {
        try {
            (void)!v;
            FAIL() << "no error for " << v.TypeName();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Logical NOT on non-boolean type.");
        }
    }
}

TEST(Scalar, SetFromTextKeepsTheType)
{
    Scalar b(false);
    for (const char* yes : {"1", "true", "yes"}) {
        b.SetFromText(yes);
        EXPECT_TRUE(b.ToBool()) << yes;
    }
    for (const char* no : {"TRUE", "Yes", " 1", "", "2"}) {
        b.SetFromText(no);
        EXPECT_FALSE(b.ToBool()) << no;
    }
    EXPECT_TRUE(b.IsBoolean());

    Scalar i(7);
    i.SetFromText("12 ");
    EXPECT_EQ(i.ToInteger(), 7);
    i.SetFromText(" -3");
    EXPECT_EQ(i.ToInteger(), -3);
    i.SetFromText("99999999999");
    EXPECT_EQ(i.ToInteger(), std::numeric_limits<int>::max());
    i.SetFromText(std::string("+"));
    EXPECT_EQ(i.ToInteger(), std::numeric_limits<int>::max());

    Scalar r(1.0f);
    r.SetFromText("x");
    EXPECT_FLOAT_EQ(r.ToReal(), 1.0f);
    r.SetFromText("-0.5");
    EXPECT_FLOAT_EQ(r.ToReal(), -0.5f);

    Scalar s("");
    s.SetFromText("12");
    EXPECT_TRUE(s.IsString());
    EXPECT_EQ(s.ToString(), "12");
    s.SetFromText(static_cast<const char*>(nullptr));
    EXPECT_EQ(s.ToString(), "");
}

TEST(Scalar, ConvertToInteger)
{
    Scalar b(true);
    b.ConvertToInteger();
    EXPECT_EQ(b.GetType(), ScalarType::Integer);
    EXPECT_EQ(b.ToString(), "1");
    Scalar s(" 42");
    s.ConvertToInteger();
    EXPECT_EQ(s.ToString(), "42");
    Scalar r(-2.9f);
    r.ConvertToInteger();
    EXPECT_EQ(r.ToString(), "-2");
}

TEST(Scalar, AssignmentCopiesValueOrText)
{
    Scalar target("old text");
    target = Scalar(5);
    EXPECT_EQ(target.GetType(), ScalarType::Integer);
    EXPECT_EQ(target.ToString(), "5");
    target = Str("new");
    EXPECT_EQ(target.ToString(), "new");
    const Scalar source("copied");
    target = source;
    EXPECT_EQ(target.ToString(), "copied");
    EXPECT_EQ(source.ToString(), "copied");
}

namespace {

// A locale that folds and formats unlike the classic one.
class OddNumpunct : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

TEST(Scalar, NumbersIgnoreTheProcessLocale)
{
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new OddNumpunct));
    EXPECT_FLOAT_EQ(Str("1.5").ToReal(), 1.5f);
    EXPECT_FLOAT_EQ(Str("1,5").ToReal(), 0.0f);
    EXPECT_EQ(Real(1234.5f).ToString(), "1234.5");
    EXPECT_EQ(Scalar(1234567).ToString(), "1234567");
    EXPECT_EQ(Str("1234567").ToInteger(), 1234567);
    std::locale::global(previous);
}
