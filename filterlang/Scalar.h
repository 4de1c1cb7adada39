#pragma once
// The one value type of the filter language. The left operand's type decides how two values
// compare and combine; the right operand is converted to it.

#include <cstdint>
#include <string>
#include <string_view>

namespace bel {

enum class ScalarType : std::int32_t {
    Boolean = 0,
    Integer = 1,
    Real = 2,
    String = 3,
};

class Scalar {
public:
    // Shared constant results of the logical and matching nodes; only ever read.
    static const Scalar True;
    static const Scalar False;

    Scalar() = default;
    Scalar(bool b);
    Scalar(int i);
    Scalar(float f);
    Scalar(const char* s);
    Scalar(std::string s);

    Scalar(const Scalar& other);
    Scalar(Scalar&& other) noexcept;
    Scalar& operator=(const Scalar& other);
    Scalar& operator=(Scalar&& other) noexcept;

    ScalarType GetType() const { return type; }
    const char* TypeName() const;
    static const char* TypeName(int typeCode);
    bool IsBoolean() const { return type == ScalarType::Boolean; }
    bool IsString() const { return type == ScalarType::String; }

    bool ToBool() const;
    int ToInteger() const;
    float ToReal() const;
    // The rendering; fills the cache of Integers and Reals, so a Scalar must not be rendered
    // from two threads at once. Booleans render as shared constant texts.
    const std::string& ToString() const;
    std::string ToQuotedString() const;

    void ConvertToInteger();
    void SetFromText(const char* s);
    void SetFromText(const std::string& s);
    void SetFromText(std::string_view s);

    bool operator==(const Scalar& right) const;
    bool operator!=(const Scalar& right) const { return !(*this == right); }
    bool operator<(const Scalar& right) const;
    bool operator<=(const Scalar& right) const;
    bool operator>(const Scalar& right) const;
    bool operator>=(const Scalar& right) const;

    Scalar operator+(const Scalar& right) const;
    Scalar operator-(const Scalar& right) const;
    Scalar operator*(const Scalar& right) const;
    Scalar operator/(const Scalar& right) const;
    Scalar operator-() const;
    // Logical not of a Boolean; anything else raises "Logical NOT on non-boolean type.".
    bool operator!() const;

private:
    enum class Order { Less, Equal, Greater, Unordered };
    Order Compare(const Scalar& right) const;
    template <class IntOp, class RealOp>
    Scalar Combine(const Scalar& right, IntOp intOp, RealOp realOp) const;

    ScalarType type = ScalarType::Integer;
    union {
        std::int32_t i;
        float f;
    } value{0};
    // String: the value. Integer and Real: the cached rendering, empty until rendered.
    mutable std::string text;
};

} // namespace bel
