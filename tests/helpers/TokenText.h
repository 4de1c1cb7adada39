#pragma once
// Random texts made of tokens whose escaped forms are known, so that the escape of a whole
// text must be its tokens' escapes joined: checks escapes that work a block at a time against
// what each byte or character must become, with the special bytes at every place in a block.

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace testhelpers {

struct EscapeToken {
    std::string text;
    std::string escaped;
};

// A text of up to maxTokens tokens, mostly plain runs of one to forty letters, and its escape.
inline std::pair<std::string, std::string>
RandomTokenText(std::mt19937& random, const std::vector<EscapeToken>& specials, std::size_t maxTokens)
{
    std::pair<std::string, std::string> result;
    const std::size_t count = random() % (maxTokens + 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (random() % 3 == 0) {
            const EscapeToken& token = specials[random() % specials.size()];
            result.first += token.text;
            result.second += token.escaped;
        } else {
            const std::string plain(1 + random() % 40, static_cast<char>('a' + random() % 26));
            result.first += plain;
            result.second += plain;
        }
    }
    return result;
}

} // namespace testhelpers
