/*
 * Writes read-back frames as uncompressed PNG files. ScanLines turns the ARGB words into RGB rows,
 * Deflate wraps them in a zlib stream of stored blocks, and EncodePng frames header, data and end
 * as CRC-checked chunks. SaveScreenshot puts the result under the build folder.
 */
#include "PixelShots.h"

#include <algorithm>
#include <filesystem>

#include "TestPaths.h"

namespace testsupport {

namespace {

constexpr size_t kStoredBlock = 65535; // the most a stored deflate block holds
constexpr uint32_t kAdlerModulus = 65521;

uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t crc = ~0u;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Bitwise reflected CRC-32: 0u - (crc & 1u) is all ones when the low bit is set, so the
        // polynomial is XORed in only then.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t n)
{
    for (int nShift = 24; nShift >= 0; nShift -= 8) out.push_back(static_cast<uint8_t>(n >> nShift));
}

void PutChunk(std::vector<uint8_t>& out, const char* pszType, const std::vector<uint8_t>& data)
{
    // The length counts only the data, while the CRC covers the four type bytes and the data.
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(pszType, pszType + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// The scan lines, each led by filter type 0 (none).
std::vector<uint8_t> ScanLines(int nWidth, int nHeight, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < nHeight; ++y) {
        raw.push_back(0);
        for (int x = 0; x < nWidth; ++x) {
            // Rows are nWidth words apart, so argb must hold at least nWidth * nHeight words.
            const uint32_t c = argb[static_cast<size_t>(y) * nWidth + x];
            // Only the red, green and blue bytes are kept; alpha is dropped.
            raw.push_back(static_cast<uint8_t>(c >> 16));
            raw.push_back(static_cast<uint8_t>(c >> 8));
            raw.push_back(static_cast<uint8_t>(c));
        }
    }
    return raw;
}

// A zlib stream of stored blocks with its Adler-32.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    // The nAt == 0 test makes empty input still emit one empty final block. A 100 x 100 frame
    // gives 100 * (1 + 300) = 30100 bytes, which fits one block.
    for (size_t nAt = 0; nAt < raw.size() || nAt == 0; nAt += kStoredBlock) {
        const size_t nLength = std::min(kStoredBlock, raw.size() - nAt);
        // The first byte of each block sets the final flag on the last block only.
        z.push_back(nAt + nLength >= raw.size() ? 1 : 0);
        // LEN is written low byte first, followed by its ones' complement NLEN.
        z.push_back(static_cast<uint8_t>(nLength));
        z.push_back(static_cast<uint8_t>(nLength >> 8));
        z.push_back(static_cast<uint8_t>(~nLength));
        z.push_back(static_cast<uint8_t>(~nLength >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(nAt), raw.begin() + static_cast<long>(nAt + nLength));
    }
    // The Adler-32 of the uncompressed bytes ends the stream, most significant byte first.
    PutBigEndian(z, (b << 16) | a);
    return z;
}

} // namespace

std::vector<uint8_t> EncodePng(int nWidth, int nHeight, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(nWidth));
    PutBigEndian(header, static_cast<uint32_t>(nHeight));
    // Bit depth 8, colour type 2 (RGB), then default compression, filter and no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", Deflate(ScanLines(nWidth, nHeight, argb)));
    PutChunk(png, "IEND", {});
    return png;
}

void SaveScreenshot(const std::string& name, int nWidth, int nHeight, const std::vector<uint32_t>& argb)
{
    const std::filesystem::path shots = std::filesystem::path(TEST_BINARY_DIR) / "screenshots";
    // Throws if the folder cannot be made.
    std::filesystem::create_directories(shots);
    const std::vector<uint8_t> png = EncodePng(nWidth, nHeight, argb);
    WriteFileBytes((shots / name).string(), std::vector<unsigned char>(png.begin(), png.end()));
}

} // namespace testsupport
