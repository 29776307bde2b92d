// The LZW codec: stream format against streams worked out by hand, round
// trips, and damaged streams that must fail cleanly.
#include "core/CLZW.h"
#include "core/CRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Owns a buffer the codec allocated.
struct SBuffer {
    uint8_t* p = nullptr;
    ~SBuffer() { std::free(p); }
};

std::vector<uint8_t> Compress(CLZW& codec, const std::vector<uint8_t>& data)
{
    SBuffer out;
    int n = codec.Compress(&out.p, data.empty() ? nullptr : data.data(), static_cast<int>(data.size()));
    EXPECT_GE(n, 0);
    if (n < 0) return {};
    return std::vector<uint8_t>(out.p, out.p + n);
}

// Expands; answers -1 on failure, else the size, with the bytes in *pOut.
int Expand(CLZW& codec, const std::vector<uint8_t>& stream, std::vector<uint8_t>* pOut)
{
    SBuffer out;
    int n = codec.Expand(&out.p, stream.empty() ? nullptr : stream.data(), static_cast<int>(stream.size()));
    if (n < 0) {
        EXPECT_EQ(out.p, nullptr);
        return n;
    }
    EXPECT_NE(out.p, nullptr);
    EXPECT_EQ(out.p[n], 0) << "the expanded bytes are zero-terminated";
    pOut->assign(out.p, out.p + n);
    return n;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Packs 12-bit codes as the stream format does (dropping a last part byte).
std::vector<uint8_t> PackCodes(const std::vector<int>& codes)
{
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int valid = 0;
    for (int code : codes) {
        bits = bits << 12 | static_cast<uint32_t>(code);
        valid += 12;
        while (valid >= 8) {
            out.push_back(static_cast<uint8_t>(bits >> (valid - 8)));
            valid -= 8;
        }
    }
    return out;
}

TEST(LZW, GoldenStreamsWorkedOutByHand)
{
    struct SCase {
        const char* name;
        std::string text;
        std::vector<uint8_t> stream;
    };
    const SCase cases[] = {
        // Nothing: the end code 4095 and the flushing 0, 24 bits.
        {"empty", "", {0xFF, 0xF0, 0x00}},
        // 'A' = 0x041, 4095, 0: 36 bits, the last 4 dropped.
        {"one byte", "A", {0x04, 0x1F, 0xFF, 0x00}},
        // a b 256(ab) 258(aba) b: 258 is read when it is the next free code.
        // Codes 061 062 100 102 062 FFF 000, 84 bits.
        {"code equals next free code",
         "abababab",
         {0x06, 0x10, 0x62, 0x10, 0x01, 0x02, 0x06, 0x2F, 0xFF, 0x00}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLZW codec;
        EXPECT_EQ(Compress(codec, Bytes(c.text)), c.stream);
        std::vector<uint8_t> expanded;
        EXPECT_EQ(Expand(codec, c.stream, &expanded), static_cast<int>(c.text.size()));
        EXPECT_EQ(expanded, Bytes(c.text));
    }
}

TEST(LZW, RoundTrips)
{
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({0});
    inputs.push_back({0xFF});
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    inputs.push_back(all);
    inputs.push_back(std::vector<uint8_t>(10000, 'x')); // long runs of one byte
    CRandom::Seed(4711);
    std::vector<uint8_t> random(1 << 20);
    for (uint8_t& b : random) b = static_cast<uint8_t>(CRandom::Next() >> 3);
    inputs.push_back(random);
    // Repetitive text with far more than 4095 different pairs: the table fills
    // and compression goes on with it full.
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "node " + std::to_string(i * 7919 % 100003) + " { POS 1, 2, 3 }\r\n";
    inputs.push_back(Bytes(text));

    CLZW codec; // one codec for all: its tables are set up afresh each call
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> stream = Compress(codec, inputs[i]);
        std::vector<uint8_t> expanded;
        ASSERT_EQ(Expand(codec, stream, &expanded), static_cast<int>(inputs[i].size()));
        EXPECT_TRUE(expanded == inputs[i]);
    }
}

TEST(LZW, TwoCodecsAtOnceKeepTheirOwnTables)
{
    CLZW first;
    CLZW second;
    std::vector<uint8_t> a = Bytes("the quick brown fox jumps over the lazy dog, the quick brown fox");
    std::vector<uint8_t> b = Bytes("abababababababababababababababababab");
    std::vector<uint8_t> streamA = Compress(first, a);
    std::vector<uint8_t> streamB = Compress(second, b);
    std::vector<uint8_t> out;
    ASSERT_GE(Expand(second, streamA, &out), 0);
    EXPECT_EQ(out, a);
    ASSERT_GE(Expand(first, streamB, &out), 0);
    EXPECT_EQ(out, b);
}

TEST(LZW, FullTableIsKeptNotReset)
{
    // 4094 - 255 codes get assigned; after that every code is written as it is.
    CRandom::Seed(99);
    std::vector<uint8_t> data(200000);
    for (uint8_t& b : data) b = static_cast<uint8_t>('a' + CRandom::Next() % 20);
    CLZW codec;
    std::vector<uint8_t> stream = Compress(codec, data);
    // Codes above 4094 other than the end code never appear.
    uint32_t bits = 0;
    int valid = 0;
    size_t pos = 0;
    int maxCode = 0;
    for (;;) {
        while (valid <= 24 && pos < stream.size()) {
            bits |= static_cast<uint32_t>(stream[pos++]) << (24 - valid);
            valid += 8;
        }
        ASSERT_GE(valid, 12);
        int code = static_cast<int>(bits >> 20);
        bits <<= 12;
        valid -= 12;
        if (code == CLZW::kEndCode) break;
        maxCode = std::max(maxCode, code);
    }
    // The table filled up to its last codes and was used, never reset.
    EXPECT_LE(maxCode, CLZW::kLastCode);
    EXPECT_GT(maxCode, 4000);
    EXPECT_LT(stream.size(), data.size() * 3 / 4);
    std::vector<uint8_t> out;
    ASSERT_EQ(Expand(codec, stream, &out), static_cast<int>(data.size()));
    EXPECT_TRUE(out == data);
}

TEST(LZW, DamagedStreamsFail)
{
    struct SCase {
        const char* name;
        std::vector<uint8_t> stream;
    };
    const SCase cases[] = {
        {"nothing at all", {}},
        {"less than one code", {0x04}},
        {"first code above 255", PackCodes({256, 4095, 0})},
        {"first code far above 255", PackCodes({4000, 4095, 0})},
        {"code beyond the next free code", PackCodes({'a', 'b', 258, 4095, 0})},
        {"code far beyond the table", PackCodes({'a', 'b', 4000, 4095, 0})},
        {"no end code", PackCodes({'a', 'b', 'c'})},
        {"cut inside the end code", {0x04, 0x1F}},
    };
    CLZW codec;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out;
        EXPECT_EQ(Expand(codec, c.stream, &out), -1);
    }
}

TEST(LZW, EveryTruncationOfAStreamFailsOrIsAPrefix)
{
    std::string text;
    for (int i = 0; i < 200; ++i) text += "abcabcabd" + std::to_string(i % 13);
    CLZW codec;
    std::vector<uint8_t> stream = Compress(codec, Bytes(text));
    // The end code sits in the last three bytes; every shorter stream lacks it.
    for (size_t cut = 0; cut + 2 < stream.size(); ++cut) {
        std::vector<uint8_t> part(stream.begin(), stream.begin() + static_cast<long>(cut));
        std::vector<uint8_t> out;
        EXPECT_EQ(Expand(codec, part, &out), -1) << "cut at " << cut;
    }
}

TEST(LZW, RefusesBadArguments)
{
    CLZW codec;
    uint8_t dummy = 0;
    uint8_t* p = &dummy; // must be overwritten with null
    EXPECT_EQ(codec.Compress(&p, nullptr, 5), -1);
    EXPECT_EQ(p, nullptr);
    const uint8_t one = 1;
    EXPECT_EQ(codec.Compress(&p, &one, -1), -1);
    EXPECT_EQ(codec.Expand(&p, nullptr, 3), -1);
    EXPECT_EQ(codec.Expand(nullptr, &one, 1), -1);
}

} // namespace
