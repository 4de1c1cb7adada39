#include "formats/TsvTokenizer.h"

char TsvTokenizer::ReadField(std::string& field)
{
    field.clear();
    const char* p = pos_;
    while (p < end_) {
        const char b = *p;
        if (b == 0)
            break;
        ++p;
        if (b == '\t') {
            if (trailingTab_) {
                if (p < end_ && *p == lineEnd_) {
                    pos_ = p + 1;
                    return lineEnd_;
                }
                if (end_ - p >= 2 && p[0] == '\r' && p[1] == '\n' && lineEnd_ == '\n') {
                    pos_ = p + 2;
                    return lineEnd_;
                }
            }
            pos_ = p;
            return '\t';
        }
        if (b == lineEnd_) {
            pos_ = p;
            return lineEnd_;
        }
        if (b != '\r')
            field += b;
    }
    pos_ = p;
    return 0;
}

void TsvTokenizer::ReadFields(std::string* fields, std::size_t count)
{
    std::size_t i = 0;
    while (i < count) {
        const char end = ReadField(fields[i++]);
        if (end != '\t')
            break;
    }
    for (; i < count; ++i)
        fields[i].clear();
}

bool TsvTokenizer::ReadAllFields(std::vector<std::string>& fields)
{
    fields.clear();
    for (;;) {
        fields.emplace_back();
        const char end = ReadField(fields.back());
        if (end == '\t')
            continue;
        return end == lineEnd_ && end != 0;
    }
}
