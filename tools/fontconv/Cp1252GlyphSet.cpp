#include "Cp1252GlyphSet.h"

#include "core/CodePage1252.h"

namespace {

constexpr unsigned int kFirstPrintable = 0x20;
constexpr unsigned int kDelete = 0x7F;
constexpr unsigned int kLastCode = 0xFF;
constexpr unsigned int kFirstC1 = 0x80;
constexpr unsigned int kLastC1 = 0x9F;

// A code is printable when it is no control: not below 0x20, not 0x7F, and
// not one of the unused codes of 0x80..0x9F (which stand for C1 controls).
bool IsPrintable(unsigned int nCode, unsigned int nUnicode)
{
    if (nCode < kFirstPrintable || nCode == kDelete) return false;
    return !(nUnicode >= kFirstC1 && nUnicode <= kLastC1);
}

} // namespace

std::vector<CCp1252Char> GetCp1252GlyphSet()
{
    std::vector<CCp1252Char> aSet;
    for (unsigned int n = kFirstPrintable; n <= kLastCode; ++n) {
        const unsigned int nUnicode = CodePage1252ToCodePoint(static_cast<unsigned char>(n));
        if (IsPrintable(n, nUnicode)) aSet.push_back({static_cast<unsigned char>(n), nUnicode});
    }
    return aSet;
}
