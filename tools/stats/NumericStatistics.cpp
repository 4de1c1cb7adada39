#include "tools/stats/NumericStatistics.h"

#include "core/Formatting.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <sstream>

namespace {

// The "C" locale, made once, so that no conversion depends on the process locale.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// A digit of the base, or -1.
int DigitValue(char c, int base)
{
    const int value = HexDigitValue(c);
    return value < base ? value : -1;
}

// The usual capture, digits from the first character on, reads quickly: a text starting with a
// digit other than 0 (which may start a prefix), no longer than fits without overflow. Anything
// else goes to the C library; false then.
bool ConvertPlainDigits(std::string_view text, int base, std::int64_t& value)
{
    const std::size_t most = base == 16 ? 15 : 18;
    if (text.empty() || text[0] == '0' || DigitValue(text[0], base) < 0)
        return false;
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            break;
        if (i == most)
            return false;
        sum = sum * base + digit;
    }
    value = sum;
    return true;
}

} // namespace

std::int64_t ConvertCapturedInteger(std::string_view text, NumberType type)
{
    const int base = type == NumberType::AutoBase ? 0 : type == NumberType::Hexadecimal ? 16 : 10;
    std::int64_t value = 0;
    // Without a leading 0 the automatic base is 10.
    if (ConvertPlainDigits(text, base == 0 ? 10 : base, value))
        return value;
    const std::string copy(text);
    // strtoll saturates at the 64-bit limits and gives 0 without digits.
    return static_cast<std::int64_t>(strtoll_l(copy.c_str(), nullptr, base, CLocale()));
}

double ConvertCapturedReal(std::string_view text)
{
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, CLocale());
}

void StatisticsAccumulator::AddMoments(long double offset)
{
    // The per-sample update of the central moments (Welford's, carried to the 4th moment): every
    // term is a difference from the running mean, so nothing large cancels.
    const long double n = static_cast<long double>(m_count);
    const long double delta = offset - m_offsetMean;
    const long double step = delta / n;
    const long double step2 = step * step;
    const long double term = delta * step * (n - 1);
    m_offsetMean += step;
    m_central4 += term * step2 * (n * n - 3 * n + 3) + 6 * step2 * m_central2 - 4 * step * m_central3;
    m_central3 += term * step * (n - 2) - 3 * step * m_central2;
    m_central2 += term;
}

void StatisticsAccumulator::AddInteger(std::int64_t x)
{
    if (m_count == 0) {
        m_intMin = m_intMax = m_intFirst = x;
    } else {
        m_intMin = std::min(m_intMin, x);
        m_intMax = std::max(m_intMax, x);
    }
    ++m_count;
    m_intSum += x;
    m_intMedian.Add(x);
    // Two 64-bit values differ by less than 2^64, which a long double holds exactly.
    AddMoments(static_cast<long double>(static_cast<__int128>(x) - m_intFirst));
}

void StatisticsAccumulator::AddReal(double x)
{
    if (m_count == 0) {
        m_realMin = m_realMax = m_realFirst = x;
    } else {
        m_realMin = std::min(m_realMin, x);
        m_realMax = std::max(m_realMax, x);
    }
    ++m_count;
    // Neumaier's summation: the part of each addition that rounding drops is kept apart. Only an
    // infinite sample makes the sum infinite.
    const long double sum = m_realSum + x;
    if (std::isfinite(sum))
        m_realSumError += std::abs(m_realSum) >= std::abs(x) ? (m_realSum - sum) + x : (x - sum) + m_realSum;
    m_realSum = sum;
    m_realMedian.Add(x);
    AddMoments(static_cast<long double>(x) - m_realFirst);
}

long double StatisticsAccumulator::WideRealSum() const
{
    // An infinite or undefined sum has no error term that could mend it.
    return std::isfinite(m_realSum) ? m_realSum + m_realSumError : m_realSum;
}

double StatisticsAccumulator::RealSum() const
{
    // Infinite only when the exact sum is beyond a double.
    return static_cast<double>(WideRealSum());
}

double StatisticsAccumulator::Average() const
{
    if (m_count == 0)
        return 0;
    // Divided before narrowing: a sum beyond a double still has an average within it.
    if (m_real)
        return static_cast<double>(WideRealSum() / static_cast<long double>(m_count));
    // A sum within 64 bits converts by one instruction, rounded as the 128-bit conversion rounds.
    const bool narrow =
        m_intSum >= std::numeric_limits<std::int64_t>::min() && m_intSum <= std::numeric_limits<std::int64_t>::max();
    const double sum =
        narrow ? static_cast<double>(static_cast<std::int64_t>(m_intSum)) : static_cast<double>(m_intSum);
    return sum / static_cast<double>(m_count);
}

double StatisticsAccumulator::Variance() const
{
    return m_count == 0 ? 0 : static_cast<double>(m_central2 / static_cast<long double>(m_count));
}

double StatisticsAccumulator::StandardDeviation() const
{
    return m_count == 0 ? 0 : static_cast<double>(std::sqrt(m_central2 / static_cast<long double>(m_count)));
}

bool StatisticsAccumulator::HasSpread() const
{
    // Equal samples leave no spread to divide by.
    return m_count > 1 && (m_real ? m_realMin != m_realMax : m_intMin != m_intMax);
}

double StatisticsAccumulator::Skewness() const
{
    if (!HasSpread())
        return std::numeric_limits<double>::quiet_NaN();
    // m3 / m2^1.5 with mk = (central sum k) / n.
    const long double n = static_cast<long double>(m_count);
    return static_cast<double>(std::sqrt(n) * m_central3 / std::pow(m_central2, 1.5L));
}

double StatisticsAccumulator::Kurtosis() const
{
    if (!HasSpread())
        return std::numeric_limits<double>::quiet_NaN();
    // m4 / m2^2 - 3.
    const long double n = static_cast<long double>(m_count);
    return static_cast<double>(n * m_central4 / (m_central2 * m_central2) - 3);
}

std::string GroupedInt128(__int128 value)
{
    unsigned __int128 magnitude =
        value < 0 ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    std::string out = value < 0 ? "-" : "";
    for (std::size_t i = digits.size(); i-- > 0;) {
        out.push_back(digits[i]);
        if (i > 0 && i % 3 == 0)
            out.push_back(',');
    }
    return out;
}

std::string StatisticsResultText(const StatisticsAccumulator& acc, std::string_view columnName, bool interrupted)
{
    std::ostringstream os;
    if (interrupted)
        os << "Calculation interrupted\n";
    os << "Results of column \"" << columnName << "\":";
    if (acc.Count() == 0) {
        os << "\nNo matches found!";
        return os.str();
    }
    const auto real = [&os](double v) {
        if (std::isnan(v))
            os << "undefined";
        else
            WriteRealThousands(v, os, 3);
    };
    const auto hex = [&os](std::int64_t v) {
        os << '(' << std::showbase << std::hex << v << std::dec << std::noshowbase << ')';
    };
    os << "\n    count = " << GroupedInt128(static_cast<__int128>(acc.Count()));
    if (acc.IsReal()) {
        os << "\n    sum = ";
        real(acc.RealSum());
        os << "\n    min = ";
        real(acc.RealMin());
        os << "\n    max = ";
        real(acc.RealMax());
    } else {
        os << "\n    sum = " << GroupedInt128(acc.IntegerSum());
        os << "\n    min = " << GroupedInt128(acc.IntegerMin());
        hex(acc.IntegerMin());
        os << "\n    max = " << GroupedInt128(acc.IntegerMax());
        hex(acc.IntegerMax());
    }
    os << "\n    average = ";
    real(acc.Average());
    os << "\n    median = ";
    real(acc.Median());
    os << "\n    standard deviation = ";
    real(acc.StandardDeviation());
    os << "\n    skewness = ";
    real(acc.Skewness());
    os << "\n    kurtosis = ";
    real(acc.Kurtosis());
    return os.str();
}
