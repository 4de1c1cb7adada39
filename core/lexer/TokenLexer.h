#pragma once
// Splits one line of single-byte log text into coloured tokens for the token text viewer: a
// C-like lexer (operators, punctuation, identifiers, comments, quoted strings, C number
// literals) that also knows a few log words (entry-type markers in brackets, truth values, day
// and month names). It works on the caller's bytes in place, keeps nothing between lines but
// what a line itself holds (a block comment that ends on it), and never fails: every byte ends
// up in some token.
//
// A line is first cut into chunks (a run of blanks, a quoted run, a comment, or a run of other
// bytes); each token is the longest prefix of the pending chunk that has a type. That prefix is
// found in one forward pass, so a long line without blanks costs time in proportion to its
// length. No wxWidgets here: headless tests, a fuzz target and a benchmark use it.

#include <cstddef>
#include <string>
#include <string_view>

enum class TokenType : int {
    Unknown = 0,
    Operator = 1,
    Keyword = 2,
    Punctuator = 3,
    Identifier = 4,
    WhiteSpace = 5,
    Comment = 6,
    StringLiteral = 7,
    CharLiteral = 8, // never produced by the lexer; the viewer has a colour for it
    IntegerLiteral = 9,
    FloatLiteral = 10,
};
constexpr int TokenTypeCount = 11;

// The type's name as the program spells it ("Unknown", "Operator", ...).
const char* TokenTypeName(TokenType type);

// The type of a complete text (first matching rule wins); Unknown when no rule matches.
TokenType ClassifyToken(const std::string& text);
TokenType ClassifyToken(std::string_view text);

// The rules of ClassifyToken that take more than a table look-up.
bool IsIntegerLiteral(std::string_view text);
bool IsFloatLiteral(std::string_view text);

// The length of the longest prefix of text that ClassifyToken gives a type other than Unknown;
// 0 when there is none (also for an empty text).
std::size_t LongestClassifiedPrefix(std::string_view text);

class TokenLexer {
public:
    // The lexer over one line without its line break; the text must outlive the lexer.
    TokenLexer(const char* lineStart, int length);

    // The next token and its TokenType; false, with an empty token, when the line is exhausted.
    bool NextToken(std::string& token, int& type);

private:
    bool ReadCommentTail(std::string& token);
    void FindMark();
    void ReadChunk();
    void ReadComment(std::size_t start);

    const char* m_text;
    std::size_t m_size;
    std::size_t m_pos = 0; // read position
    // The pending chunk: bytes read but not yet handed out. It lies in the caller's text, or in
    // m_buffer for a line comment whose line continuations were dropped.
    std::string_view m_chunk;
    std::string m_buffer;
    // Where the next "*/" or "/*" begins, at or after the read position when it was found (the
    // line's size for none). A comment tail is looked for at every chunk; remembering this
    // keeps that to one pass over the line.
    std::size_t m_mark = 0;
    bool m_markKnown = false;
};
