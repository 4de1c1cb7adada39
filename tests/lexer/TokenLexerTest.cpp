/*
 * Checks how log lines are cut into typed tokens. Two hand-written tables pin the type of single
 * texts and the tokens of whole lines, and two random tests compare the fast code with slower ways
 * of finding the same answer. Lex drains a lexer of either kind into a list of type and text
 * pairs, so one loop serves both lexers and their lists compare with ==. Random lines come from
 * generators with fixed seeds, so a failing line comes back on the next run with the same standard
 * library.
 */
#include "core/lexer/TokenLexer.h"
#include "helpers/LiteralTokenLexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using T = TokenType;
using Tokens = std::vector<std::pair<T, std::string>>;

// Takes a lexer type that is built from a pointer and a length and whose NextToken returns false
// at the end. The end is checked on each line lexed: the last call must leave an empty text and
// type 0.
template <typename Lexer>
Tokens Lex(const std::string& line)
{
    // The lexer gets a pointer into the caller's string, which outlives it here. The lines in
    // these tests are short, so the cast to int loses nothing.
    Lexer lexer(line.data(), static_cast<int>(line.size()));
    Tokens tokens;
    std::string token;
    // Not a value the end may leave: for an empty line the loop body never runs, so the 0 checked
    // below can only come from the failing call itself.
    int type = -1;
    while (lexer.NextToken(token, type))
        tokens.emplace_back(static_cast<T>(type), token);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function returns the tokens.
    EXPECT_TRUE(token.empty());
    EXPECT_EQ(type, 0);
    return tokens;
}

// Only for failure messages: the type's name with the text in brackets, so blanks and empty texts
// show up.
std::string Describe(const Tokens& tokens)
{
    std::string s;
    for (const auto& [type, text] : tokens)
        s += std::string(TokenTypeName(type)) + "[" + text + "] ";
    return s;
}

// Each text is judged as a whole. Unknown only says that the full text fits no rule; the lexer can
// still cut it into shorter tokens: "1.5" is Unknown here but gives three tokens in the next test.
TEST(ClassifyToken, RulesInOrder)
{
    // Several rows depend on a number's suffix being dropped before the rest is judged. "xi64"
    // without "i64" leaves "x", which counts as an integer by its own row, while "ui64" leaves
    // nothing and falls through to Identifier. "xff" needs no leading 0, and "x5g" is a name
    // because g is no hex digit. A changed order of rules shows up in such rows first.
    const std::vector<std::pair<std::string, T>> cases = {
        {" ", T::WhiteSpace},
        {"\t", T::WhiteSpace},
        {"\x0b\x0c\n", T::WhiteSpace},
        {" x", T::WhiteSpace}, // only the first byte counts
        {"\r", T::Unknown},    // a carriage return is not blank
        {"::", T::Operator},
        {"()", T::Operator},
        {":::", T::Unknown},
        {"(", T::Punctuator},
        {"\"", T::Punctuator},
        {"'", T::Punctuator},
        {"\\", T::Punctuator},
        {"$", T::Punctuator},
        {"@", T::Punctuator},
        {"_", T::Identifier},
        {"`", T::Unknown},
        {"[Error]", T::Keyword},
        {"[Warning]", T::Keyword},
        {"[Unknown]", T::Keyword},
        {"[error]", T::Unknown},
        {"true", T::Keyword},
        {"True", T::Identifier},
        {"Oct", T::Keyword},
        {"October", T::Keyword},
        {"OCT", T::Identifier},
        {"Thursday", T::Keyword},
        {"May", T::Keyword},
        {"Mayday", T::Identifier},
        {"0", T::IntegerLiteral},
        {"0x", T::IntegerLiteral},
        {"0X1f", T::IntegerLiteral},
        {"0x1g", T::Unknown},
        {"0777", T::IntegerLiteral},
        {"08", T::IntegerLiteral},
        {"09", T::Unknown},
        {"123", T::IntegerLiteral},
        {"10UL", T::IntegerLiteral},
        {"10lu", T::IntegerLiteral},
        {"10ulu", T::Unknown}, // at most two suffix letters
        {"7i64", T::IntegerLiteral},
        {"3ui64", T::IntegerLiteral},
        {"3Ui64L", T::IntegerLiteral},
        {"3li64", T::Unknown},
        {"i64", T::Identifier}, // three bytes only: no suffix to drop
        {"xi64", T::IntegerLiteral},
        {"ui64", T::Identifier}, // nothing left once the suffix is gone
        {"x", T::IntegerLiteral},
        {"x5", T::IntegerLiteral},
        {"xff", T::IntegerLiteral},
        {"Xl", T::IntegerLiteral},
        {"x5g", T::Identifier},
        {"L", T::Identifier},
        {"a1_b", T::Identifier},
        {"1a", T::Unknown},
        {"/*", T::Comment},
        {"//x", T::Comment},
        {"/", T::Punctuator},
        {"''", T::StringLiteral},
        {"'a b'", T::StringLiteral},
        {"\"x\"", T::StringLiteral},
        {"'x\"", T::Unknown},
        {"-2.5e-3f", T::FloatLiteral},
        {".5f", T::FloatLiteral},
        {"+1.0E+10L", T::FloatLiteral},
        {"1.5", T::Unknown}, // the suffix is required
        {"1.f", T::Unknown}, // so is a digit after the point
        {"1.5e", T::Unknown},
        {"1.5ef", T::FloatLiteral}, // exponent digits may be none
        {"1.5e-x", T::Unknown},
        {"\xe4", T::Unknown},
        {"", T::Unknown},
    };
    // A wrong row does not stop the loop, so one run lists all rows that a changed rule has moved.
    for (const auto& [text, type] : cases)
        EXPECT_EQ(ClassifyToken(text), type) << '"' << text << '"';
}

// A chunk is cut at its longest beginning that has a type. "October2" stays one Identifier
// although "October" alone is a keyword, and "09", which is no number, gives "0" and then "9".
TEST(TokenLexer, SplitsLinesIntoTypedTokens)
{
    const std::vector<std::pair<std::string, Tokens>> cases = {
        {"[Error] Open failed: code=0x1F",
         {{T::Keyword, "[Error]"},
          {T::WhiteSpace, " "},
          {T::Identifier, "Open"},
          {T::WhiteSpace, " "},
          {T::Identifier, "failed"},
          {T::Punctuator, ":"},
          {T::WhiteSpace, " "},
          {T::Identifier, "code"},
          {T::Punctuator, "="},
          {T::IntegerLiteral, "0x1F"}}},
        {"a::b()", {{T::Identifier, "a"}, {T::Operator, "::"}, {T::Identifier, "b"}, {T::Operator, "()"}}},
        // The tail of a block comment from an earlier line, then what follows it.
        {"still comment */ n=1",
         {{T::Comment, "still comment */"},
          {T::WhiteSpace, " "},
          {T::Identifier, "n"},
          {T::Punctuator, "="},
          {T::IntegerLiteral, "1"}}},
        // A "/*" before the "*/" means there is no tail to end.
        {"a /* b */ c */",
         {{T::Identifier, "a"}, {T::WhiteSpace, " "}, {T::Comment, "/* b */"}, {T::Comment, " c */"}}},
        {"y /* open", {{T::Identifier, "y"}, {T::WhiteSpace, " "}, {T::Comment, "/* open"}}},
        {"v=2// note \"q\"",
         {{T::Identifier, "v"}, {T::Punctuator, "="}, {T::IntegerLiteral, "2"}, {T::Comment, "// note \"q\""}}},
        {"'it's'", {{T::StringLiteral, "'it'"}, {T::Identifier, "s"}, {T::Punctuator, "'"}}},
        // Quotes of different kinds close each other; the run is then cut by the usual rules.
        {"'ab\"", {{T::Punctuator, "'"}, {T::Identifier, "ab"}, {T::Punctuator, "\""}}},
        // Unclosed: the quote and the byte after it begin a chunk that runs on to a blank.
        {"'ab cd", {{T::Punctuator, "'"}, {T::Identifier, "ab"}, {T::WhiteSpace, " "}, {T::Identifier, "cd"}}},
        {"a\"", {{T::Identifier, "a"}, {T::Punctuator, "\""}}},
        {"09", {{T::IntegerLiteral, "0"}, {T::IntegerLiteral, "9"}}},
        {"1.5", {{T::IntegerLiteral, "1"}, {T::Punctuator, "."}, {T::IntegerLiteral, "5"}}},
        {"1.f", {{T::IntegerLiteral, "1"}, {T::Punctuator, "."}, {T::Identifier, "f"}}},
        {"x=-2.5e-3f;",
         {{T::IntegerLiteral, "x"}, {T::Punctuator, "="}, {T::FloatLiteral, "-2.5e-3f"}, {T::Punctuator, ";"}}},
        {"October2 Oct.",
         {{T::Identifier, "October2"}, {T::WhiteSpace, " "}, {T::Keyword, "Oct"}, {T::Punctuator, "."}}},
        {"[Warning]w", {{T::Keyword, "[Warning]"}, {T::Identifier, "w"}}},
        // Bytes above 127: a chunk that starts with one is one Unknown token; after an
        // identifier they end it.
        {"\xc3\xa9t\xc3\xa9 ab\xc3\xa9",
         {{T::Unknown, "\xc3\xa9t\xc3\xa9"}, {T::WhiteSpace, " "}, {T::Identifier, "ab"}, {T::Unknown, "\xc3\xa9"}}},
        {"\t \r", {{T::WhiteSpace, "\t "}, {T::Unknown, "\r"}}},
        {"", {}},
    };
    for (const auto& [line, expected] : cases) {
        const Tokens got = Lex<TokenLexer>(line);
        EXPECT_EQ(got, expected) << '"' << line << "\" gave " << Describe(got);
    }
}

// The line holds a backslash directly before a line feed. Both bytes vanish and the comment goes
// on behind them, so its text is "// onetwo". This is the case where the tokens joined together
// are shorter than the line.
TEST(TokenLexer, LineCommentDropsContinuedLineBreaks)
{
    const std::string line = "y // one\\\ntwo";
    EXPECT_EQ(Lex<TokenLexer>(line), (Tokens{{T::Identifier, "y"},
                                             {T::WhiteSpace, " "},
                                             {T::Comment, "// one"
                                                          "two"}}));
}

TEST(TokenLexer, EmptyOrMissingLineHasNoTokens)
{
    // Stale values in both outputs, so the test sees that a call without a token clears them.
    std::string token = "stale";
    int type = 3;
    // A null pointer counts as an empty line whatever the length says, and so does a negative
    // length with a good pointer below.
    TokenLexer none(nullptr, 5);
    EXPECT_FALSE(none.NextToken(token, type));
    EXPECT_EQ(token, "");
    EXPECT_EQ(type, 0);
    TokenLexer negative("abc", -1);
    EXPECT_FALSE(negative.NextToken(token, type));
}

// The bytes the rules care about, with ordinary letters and digits between them.
std::string RandomLine(std::mt19937& rng, std::size_t maxLength)
{
    // One byte is picked at a time, so the words in the second literal do not appear whole; they
    // only make their letters, digits and brackets more frequent.
    static const std::string alphabet = " \t\n\r'\"/*:()[]{}.-+=,;_xXeEfFlLuUi64019aAzZ\x80\xff"
                                        "[Error][Warning]MayOctobertruefalse0x1F";
    // Both bounds can be drawn. Empty lines therefore occur, and the last index of the alphabet
    // must be its size less one.
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string line(length(rng), ' ');
    for (char& c : line)
        c = alphabet[pick(rng)];
    // Now and then a whole log word, so keywords and literals show up often.
    static const char* words[] = {"[Error]", "September", "0x1Fu", "3ui64", "-2.5e-3f", "'it's'", "*/", "/*"};
    // The test for an empty line comes first because the modulo below would divide by zero. The
    // word is inserted, not written over other bytes, so a line can outgrow maxLength: 60 bytes
    // and "September" make 69.
    if (!line.empty() && rng() % 2) {
        const std::size_t at = rng() % line.size();
        line.insert(at, words[rng() % std::size(words)]);
    }
    return line;
}

// The literal lexer is the reference: both must give the same types and texts in the same order.
TEST(TokenLexer, MatchesTheLiteralAlgorithmOnRandomLines)
{
    std::mt19937 rng(20261214);
    for (int i = 0; i < 20000; ++i) {
        const std::string line = RandomLine(rng, 60);
        const Tokens fast = Lex<TokenLexer>(line);
        const Tokens literal = Lex<literallexer::TokenLexer>(line);
        // Fatal, so the first line that differs ends the test with both token lists instead of
        // flooding the output.
        ASSERT_EQ(fast, literal) << "line \"" << line << "\"\n fast:    " << Describe(fast)
                                 << "\n literal: " << Describe(literal);
        // Every byte ends up in a token (no line comment continues over a line feed here).
        if (line.find("\\\n") == std::string::npos) {
            // This check does not lean on the reference: if both lexers lost the same byte, the
            // comparison above would pass and this one would fail.
            std::string joined;
            for (const auto& token : fast)
                joined += token.second;
            ASSERT_EQ(joined, line);
        }
    }
}

// The expected length comes from classifying each prefix, longest first. For "09", two bytes are
// Unknown and one byte is an integer, so the answer is 1. It stays 0 when no prefix has a type,
// and for an empty text.
TEST(LongestClassifiedPrefix, MatchesTryingEveryPrefix)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = RandomLine(rng, 24);
        std::size_t expected = 0;
        for (std::size_t n = text.size(); n > 0 && expected == 0; --n) {
            if (ClassifyToken(text.substr(0, n)) != T::Unknown)
                expected = n;
        }
        ASSERT_EQ(LongestClassifiedPrefix(text), expected) << '"' << text << '"';
    }
}

} // namespace
