/*
 * Writes a size in the largest unit whose next smaller unit counts more than 1024, testing from
 * terabytes down. The divisions in the tests drop the remainder, so a unit changes only at 1025
 * whole smaller units: 1048576 bytes print as "1024.00 KB", and 1049600 as "1.00 MB".
 */
#include "formats/ByteSizeText.h"

#include <iomanip>

void WriteByteSize64(std::uint64_t n, std::ostream& os)
{
    os << std::fixed << std::setprecision(2);
    if (n / (std::uint64_t{1} << 30) > 1024)
        os << static_cast<float>(n) / static_cast<float>(std::uint64_t{1} << 40) << " TB";
    else if (n / (std::uint64_t{1} << 20) > 1024)
        os << static_cast<float>(n) / static_cast<float>(1u << 30) << " GB";
    else if (n / (std::uint64_t{1} << 10) > 1024)
        os << static_cast<float>(n) / static_cast<float>(1u << 20) << " MB";
    else if (n <= 1024)
        os << n << " bytes";
    else
        os << static_cast<float>(n) / 1024.0f << " KB";
}
