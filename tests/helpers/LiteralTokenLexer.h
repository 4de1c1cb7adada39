#pragma once
// The token lexer as its rules read, step by step, to check the real one against: the pending
// chunk is a copy, the longest token is found by trying the whole chunk and shortening it one
// byte at a time, and each token is cut from the chunk's front. Quadratic on long chunks, so
// only for tests and fuzzing on short lines.

#include "core/lexer/TokenLexer.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace literallexer {

class TokenLexer {
public:
    TokenLexer(const char* lineStart, int length) : m_pos(lineStart), m_end(lineStart + (length > 0 ? length : 0)) {}

    bool NextToken(std::string& token, int& type)
    {
        token.clear();
        type = static_cast<int>(TokenType::Unknown);
        if (m_chunk.empty()) {
            if (ReadCommentTail(token)) {
                type = static_cast<int>(TokenType::Comment);
                return true;
            }
            ReadChunk();
            if (m_chunk.empty())
                return false;
        }
        for (std::size_t length = m_chunk.size(); length > 0; --length) {
            const TokenType t = ClassifyToken(m_chunk.substr(0, length));
            if (t != TokenType::Unknown) {
                token = m_chunk.substr(0, length);
                type = static_cast<int>(t);
                m_chunk.erase(0, length);
                return true;
            }
        }
        token = m_chunk;
        m_chunk.clear();
        return true;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || (c >= 9 && c <= 12); }
    static bool IsQuote(char c) { return c == '"' || c == '\''; }

    bool ReadCommentTail(std::string& token)
    {
        std::string collected;
        for (const char* p = m_pos; p < m_end; ++p) {
            if (*p == '*' && p + 1 < m_end && p[1] == '/') {
                collected += "*/";
                token = collected;
                m_pos = p + 2;
                return true;
            }
            if (*p == '/' && p + 1 < m_end && p[1] == '*')
                return false;
            collected += *p;
        }
        return false;
    }

    void ReadChunk()
    {
        while (m_pos < m_end) {
            const char c = *m_pos;
            if (IsBlank(c)) {
                if (m_chunk.empty())
                    while (m_pos < m_end && IsBlank(*m_pos))
                        m_chunk += *m_pos++;
                return;
            }
            if (IsQuote(c)) {
                if (!m_chunk.empty())
                    return;
                const char* start = m_pos;
                m_chunk += *m_pos++;
                while (m_pos < m_end) {
                    m_chunk += *m_pos;
                    if (IsQuote(*m_pos++))
                        return;
                }
                // Unclosed: keep the quote and the byte after it, read on from there.
                m_chunk.assign(start, std::min<std::ptrdiff_t>(2, m_end - start));
                m_pos = start + m_chunk.size();
                continue;
            }
            if (c == '/' && m_pos + 1 < m_end && (m_pos[1] == '*' || m_pos[1] == '/')) {
                if (!m_chunk.empty())
                    return;
                if (m_pos[1] == '*') {
                    m_chunk += "/*";
                    m_pos += 2;
                    while (m_pos < m_end) {
                        m_chunk += *m_pos++;
                        if (m_chunk.size() >= 4 && m_chunk.compare(m_chunk.size() - 2, 2, "*/") == 0)
                            return;
                    }
                    return;
                }
                while (m_pos < m_end) {
                    if (*m_pos == '\\' && m_pos + 1 < m_end && m_pos[1] == '\n') {
                        m_pos += 2;
                        continue;
                    }
                    m_chunk += *m_pos++;
                }
                return;
            }
            m_chunk += *m_pos++;
        }
    }

    const char* m_pos;
    const char* m_end;
    std::string m_chunk;
};

} // namespace literallexer
