#include "Cp1252GlyphSet.h"

namespace {

// Code page 1252 in 0x80..0x9F, the characters German texts need.
const CCp1252Char kGermanExtras[] = {
    {0x80, 0x20AC}, // euro sign
    {0x82, 0x201A}, // single low-9 quotation mark
    {0x84, 0x201E}, // double low-9 quotation mark (German opening quote)
    {0x85, 0x2026}, // horizontal ellipsis
    {0x89, 0x2030}, // per mille sign
    {0x8B, 0x2039}, // single left-pointing angle quotation mark
    {0x91, 0x2018}, // left single quotation mark (German closing single quote)
    {0x92, 0x2019}, // right single quotation mark (apostrophe)
    {0x93, 0x201C}, // left double quotation mark (German closing quote)
    {0x94, 0x201D}, // right double quotation mark
    {0x95, 0x2022}, // bullet
    {0x96, 0x2013}, // en dash
    {0x97, 0x2014}, // em dash
    {0x99, 0x2122}, // trade mark sign
    {0x9B, 0x203A}, // single right-pointing angle quotation mark
};

} // namespace

std::vector<CCp1252Char> GetCp1252GlyphSet()
{
    std::vector<CCp1252Char> aSet;
    // ASCII and the Latin-1 half map to the same Unicode code points.
    for (unsigned int n = 0x20; n <= 0x7E; ++n) aSet.push_back({static_cast<unsigned char>(n), n});
    for (const CCp1252Char& extra : kGermanExtras) aSet.push_back(extra);
    for (unsigned int n = 0xA0; n <= 0xFF; ++n) aSet.push_back({static_cast<unsigned char>(n), n});
    return aSet;
}
