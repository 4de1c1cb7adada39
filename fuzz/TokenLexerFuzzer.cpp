// Fuzzes the token lexer against its rules read literally (tests/helpers/LiteralTokenLexer.h):
// the input is one line; both must give the same tokens, and every byte must end up in a token
// (a line comment drops a backslash with the line feed after it, so such lines are only
// compared). Lines are capped, since the literal lexer is quadratic.

#include "core/lexer/TokenLexer.h"
#include "helpers/LiteralTokenLexer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string line(reinterpret_cast<const char*>(data), size);
    TokenLexer fast(line.data(), static_cast<int>(line.size()));
    literallexer::TokenLexer literal(line.data(), static_cast<int>(line.size()));
    std::string a, b, joined;
    int typeA = 0, typeB = 0;
    for (;;) {
        const bool moreA = fast.NextToken(a, typeA);
        const bool moreB = literal.NextToken(b, typeB);
        if (moreA != moreB || a != b || typeA != typeB) {
            std::fprintf(stderr, "lexers differ: \"%s\" (%d) against \"%s\" (%d)\n", a.c_str(), typeA, b.c_str(),
                         typeB);
            std::abort();
        }
        if (!moreA)
            break;
        if (a.empty() || typeA < 0 || typeA >= TokenTypeCount || typeA == static_cast<int>(TokenType::CharLiteral))
            std::abort();
        joined += a;
    }
    if (joined != line && line.find("\\\n") == std::string::npos)
        std::abort();
    return 0;
}
