#include "filterlang/Scalar.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace bel {

namespace {

const std::string trueText = "true";
const std::string falseText = "false";

constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// strtol(text, &end, 10) without the locale: leading white space, an optional sign, decimal
// digits saturating at the 32-bit limits. Succeeds when the whole text is consumed; a text
// without digits consumes nothing, so only the empty text gives 0 that way.
std::optional<std::int32_t> ParseInteger(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsCSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::size_t digits = i;
    std::int64_t magnitude = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (magnitude <= std::int64_t(intMax) + 1)
            magnitude = magnitude * 10 + (s[i] - '0');
        ++i;
    }
    if (i == digits) // no conversion: nothing consumed
        return s.empty() ? std::optional<std::int32_t>(0) : std::nullopt;
    if (i != s.size())
        return std::nullopt;
    std::int64_t v = negative ? -magnitude : magnitude;
    if (v > intMax)
        return intMax;
    if (v < intMin)
        return intMin;
    return std::int32_t(v);
}

// Decimal exponent of the leading digit of a number that from_chars found out of range:
// positive means too large, otherwise too small.
long DecimalMagnitude(std::string_view number)
{
    long exponent = 0;
    std::size_t e = number.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view ex = number.substr(e + 1);
        bool negative = !ex.empty() && ex[0] == '-';
        if (!ex.empty() && (ex[0] == '-' || ex[0] == '+'))
            ex.remove_prefix(1);
        for (char c : ex) {
            if (exponent < 100000)
                exponent = exponent * 10 + (c - '0');
        }
        if (negative)
            exponent = -exponent;
        number = number.substr(0, e);
    }
    std::size_t point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos)
        return exponent + long(whole.size() - firstNonZero);
    if (point == std::string_view::npos)
        return exponent;
    std::string_view fraction = number.substr(point + 1);
    std::size_t lead = fraction.find_first_not_of('0');
    return exponent - long(lead == std::string_view::npos ? fraction.size() : lead);
}

// strtod(text, &end) without the locale, narrowed to single precision. Succeeds when the whole
// text is consumed (the empty text gives 0 that way).
std::optional<float> ParseReal(std::string_view s)
{
    if (s.empty())
        return 0.0f;
    std::size_t i = 0;
    while (i < s.size() && IsCSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        return std::nullopt;
    double v = 0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::invalid_argument || ptr != last)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        v = DecimalMagnitude(std::string_view(first, std::size_t(ptr - first))) > 0
                ? std::numeric_limits<double>::infinity()
                : 0.0;
    return float(negative ? -v : v);
}

std::int32_t Wrap(std::uint32_t v)
{
    return std::int32_t(v);
}

std::int32_t Add(std::int32_t a, std::int32_t b)
{
    return Wrap(std::uint32_t(a) + std::uint32_t(b));
}

std::int32_t Subtract(std::int32_t a, std::int32_t b)
{
    return Wrap(std::uint32_t(a) - std::uint32_t(b));
}

std::int32_t Multiply(std::int32_t a, std::int32_t b)
{
    return Wrap(std::uint32_t(a) * std::uint32_t(b));
}

std::int32_t Divide(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        throw std::runtime_error("Integer division by zero.");
    if (a == intMin && b == -1)
        throw std::runtime_error("Integer division overflow: -2147483648 / -1.");
    return a / b;
}

} // namespace

const Scalar Scalar::True(true);
const Scalar Scalar::False(false);

Scalar::Scalar(bool b) : type(ScalarType::Boolean)
{
    value.i = b ? 1 : 0;
}

Scalar::Scalar(int i) : type(ScalarType::Integer)
{
    value.i = i;
}

Scalar::Scalar(float f) : type(ScalarType::Real)
{
    value.f = f;
}

Scalar::Scalar(const char* s) : type(ScalarType::String), text(s ? s : "")
{
}

Scalar::Scalar(std::string s) : type(ScalarType::String), text(std::move(s))
{
}

Scalar::Scalar(const Scalar& other) : type(other.type), value(other.value)
{
    if (type == ScalarType::String)
        text = other.text;
}

Scalar::Scalar(Scalar&& other) noexcept : type(other.type), value(other.value)
{
    if (type == ScalarType::String)
        text = std::move(other.text);
}

Scalar& Scalar::operator=(const Scalar& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    value = other.value;
    if (type == ScalarType::String)
        text = other.text; // reuses this holder's buffer
    else
        text.clear();
    return *this;
}

Scalar& Scalar::operator=(Scalar&& other) noexcept
{
    if (this == &other)
        return *this;
    type = other.type;
    value = other.value;
    if (type == ScalarType::String)
        text = std::move(other.text);
    else
        text.clear();
    return *this;
}

const char* Scalar::TypeName() const
{
    return TypeName(int(type));
}

const char* Scalar::TypeName(int typeCode)
{
    switch (typeCode) {
    case 0:
        return "Boolean";
    case 1:
        return "Integer";
    case 2:
        return "Real";
    case 3:
        return "String";
    default:
        return "unknown";
    }
}

bool Scalar::ToBool() const
{
    switch (type) {
    case ScalarType::Boolean:
    case ScalarType::Integer:
        return value.i != 0;
    case ScalarType::Real:
        return value.f != 0.0f && !std::isnan(value.f);
    case ScalarType::String:
        return text != "0" && text != "false" && text != "no";
    }
    return false;
}

int Scalar::ToInteger() const
{
    switch (type) {
    case ScalarType::Boolean:
    case ScalarType::Integer:
        return value.i;
    case ScalarType::Real:
        // Truncation toward zero; out of range saturates instead of being undefined.
        if (std::isnan(value.f))
            return 0;
        if (value.f >= 2147483648.0f)
            return intMax;
        if (value.f <= -2147483648.0f)
            return intMin;
        return std::int32_t(value.f);
    case ScalarType::String:
        return ParseInteger(text).value_or(0);
    }
    return 0;
}

float Scalar::ToReal() const
{
    switch (type) {
    case ScalarType::Boolean:
    case ScalarType::Integer:
        return float(value.i);
    case ScalarType::Real:
        return value.f;
    case ScalarType::String:
        return ParseReal(text).value_or(0.0f);
    }
    return 0.0f;
}

const std::string& Scalar::ToString() const
{
    switch (type) {
    case ScalarType::Boolean:
        return value.i ? trueText : falseText;
    case ScalarType::Integer:
        if (text.empty()) {
            char buffer[16];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, value.i);
            text.assign(buffer, result.ptr);
        }
        return text;
    case ScalarType::Real:
        if (text.empty()) {
            char buffer[64];
            auto result =
                std::to_chars(buffer, buffer + sizeof buffer, double(value.f), std::chars_format::general, 12);
            if (result.ec == std::errc())
                text.assign(buffer, result.ptr);
            else
                text = "0.0";
        }
        return text;
    case ScalarType::String:
        return text;
    }
    text.clear();
    return text;
}

std::string Scalar::ToQuotedString() const
{
    const std::string& s = ToString();
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char c : s) {
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
            break;
        }
    }
    out += '"';
    return out;
}

void Scalar::ConvertToInteger()
{
    if (type == ScalarType::Integer)
        return;
    value.i = ToInteger();
    type = ScalarType::Integer;
    text.clear();
}

void Scalar::SetFromText(const char* s)
{
    SetFromText(std::string_view(s ? s : ""));
}

void Scalar::SetFromText(const std::string& s)
{
    SetFromText(std::string_view(s));
}

void Scalar::SetFromText(std::string_view s)
{
    switch (type) {
    case ScalarType::Boolean:
        value.i = (s == "1" || s == "true" || s == "yes") ? 1 : 0;
        break;
    case ScalarType::Integer:
        if (auto v = ParseInteger(s); v && *v != value.i) {
            value.i = *v;
            text.clear();
        }
        break;
    case ScalarType::Real:
        if (auto v = ParseReal(s); v && std::memcmp(&*v, &value.f, sizeof(float)) != 0) {
            value.f = *v;
            text.clear();
        }
        break;
    case ScalarType::String:
        text.assign(s.data(), s.size());
        break;
    }
}

Scalar::Order Scalar::Compare(const Scalar& right) const
{
    auto order = [](auto a, auto b) {
        if (a < b)
            return Order::Less;
        if (b < a)
            return Order::Greater;
        if (a == b)
            return Order::Equal;
        return Order::Unordered;
    };
    switch (type) {
    case ScalarType::Boolean:
    case ScalarType::Integer:
        return order(value.i, std::int32_t(right.ToInteger()));
    case ScalarType::Real:
        return order(value.f, right.ToReal());
    case ScalarType::String: {
        int c = text.compare(right.ToString()); // unsigned byte order, prefix first
        return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
    }
    }
    return Order::Unordered;
}

bool Scalar::operator==(const Scalar& right) const
{
    switch (type) {
    case ScalarType::Boolean:
        return (value.i != 0) == right.ToBool();
    case ScalarType::Integer:
        return value.i == right.ToInteger();
    case ScalarType::Real:
        return value.f == right.ToReal();
    case ScalarType::String:
        return text == right.ToString();
    }
    return false;
}

bool Scalar::operator<(const Scalar& right) const
{
    return Compare(right) == Order::Less;
}

bool Scalar::operator<=(const Scalar& right) const
{
    Order o = Compare(right);
    return o == Order::Less || o == Order::Equal;
}

bool Scalar::operator>(const Scalar& right) const
{
    return Compare(right) == Order::Greater;
}

bool Scalar::operator>=(const Scalar& right) const
{
    Order o = Compare(right);
    return o == Order::Greater || o == Order::Equal;
}

template <class IntOp, class RealOp>
Scalar Scalar::Combine(const Scalar& right, IntOp intOp, RealOp realOp) const
{
    switch (type) {
    case ScalarType::Boolean:
    case ScalarType::Integer:
        return Scalar(int(intOp(value.i, right.ToInteger())));
    case ScalarType::Real:
        return Scalar(float(realOp(value.f, right.ToReal())));
    case ScalarType::String:
        return Scalar(int(intOp(ToInteger(), right.ToInteger())));
    }
    return Scalar(false);
}

Scalar Scalar::operator+(const Scalar& right) const
{
    return Combine(right, Add, [](float a, float b) { return a + b; });
}

Scalar Scalar::operator-(const Scalar& right) const
{
    return Combine(right, Subtract, [](float a, float b) { return a - b; });
}

Scalar Scalar::operator*(const Scalar& right) const
{
    return Combine(right, Multiply, [](float a, float b) { return a * b; });
}

Scalar Scalar::operator/(const Scalar& right) const
{
    return Combine(right, Divide, [](float a, float b) { return a / b; });
}

Scalar Scalar::operator-() const
{
    switch (type) {
    case ScalarType::Boolean:
        return Scalar(value.i == 0);
    case ScalarType::Integer:
        return Scalar(int(Subtract(0, value.i)));
    case ScalarType::Real:
        return Scalar(-value.f);
    case ScalarType::String:
        return Scalar(int(Subtract(0, ToInteger())));
    }
    return Scalar(false);
}

bool Scalar::operator!() const
{
    if (type != ScalarType::Boolean)
        throw std::runtime_error("Logical NOT on non-boolean type.");
    return value.i == 0;
}

} // namespace bel
