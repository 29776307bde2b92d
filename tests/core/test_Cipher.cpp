#include "core/CScriptCipher.h"
#include "core/GameKeys.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Scramble(const Bytes& data, const Bytes& key)
{
    CScriptCipher cipher;
    Bytes out(data.size() + key.size() + 1, 0xCD);
    int n = cipher.Transform(CScriptCipher::kScramble, data.data(), static_cast<int>(data.size()), out.data(),
                             key.data(), static_cast<int>(key.size()));
    EXPECT_EQ(n, static_cast<int>(data.size() + key.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// Answers -1 or the unscrambled bytes' count; pOut gets the bytes.
int Unscramble(const Bytes& in, const Bytes& key, Bytes* pOut)
{
    CScriptCipher cipher;
    pOut->assign(in.size() + 1, 0xCD);
    int n = cipher.Transform(CScriptCipher::kUnscramble, in.data(), static_cast<int>(in.size()), pOut->data(),
                             key.data(), static_cast<int>(key.size()));
    if (n >= 0) pOut->resize(static_cast<size_t>(n));
    return n;
}

Bytes KeyOf(const char* psz) { return Bytes(psz, psz + std::string(psz).size()); }

} // namespace

// Answers worked out by hand from the operations: each pair (parameter,
// selector) picks Reverse (selector % 3 == 0), Add (1) or Chain (2), and a
// final Chain follows. Selectors of 0x80 and above must count as unsigned.
TEST(ScriptCipher, KnownAnswersWorkedOutByHand)
{
    struct Case {
        const char* pszWhat;
        Bytes key;
        Bytes data;
        Bytes expected;
    };
    const Case cases[] = {
        // 05 03 01 02 -> reverse 02 01 03 05 -> chain 02 03 06 0B
        {"reverse", {0x05, 0x03}, {0x01, 0x02}, {0x02, 0x03, 0x06, 0x0B}},
        // 10 01 FF, n 3: + (16 + 3 + i) -> 23 15 14 -> chain 23 38 4C
        {"add", {0x10, 0x01}, {0xFF}, {0x23, 0x38, 0x4C}},
        // 00 02 01 02 -> chain 00 02 03 05 -> chain 00 02 05 0A
        {"chain", {0x00, 0x02}, {0x01, 0x02}, {0x00, 0x02, 0x05, 0x0A}},
        // F0 82 01 81 7F, n 5: 0x82 = 130 selects add (k 240): E5 78 F8 79 78;
        // 0x81 = 129 selects reverse: 78 79 F8 78 E5; chain: 78 F1 E9 61 46
        {"high bytes", {0xF0, 0x82, 0x01, 0x81}, {0x7F}, {0x78, 0xF1, 0xE9, 0x61, 0x46}},
        // 00 80 01: 0x80 = 128 selects chain: 00 80 81 -> chain 00 80 01
        {"selector 0x80", {0x00, 0x80}, {0x01}, {0x00, 0x80, 0x01}},
        // empty data: only the key goes through (reverse 03 05 -> chain 03 08)
        {"empty data", {0x05, 0x03}, {}, {0x03, 0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(Scramble(c.data, c.key), c.expected);
        Bytes back;
        EXPECT_EQ(Unscramble(c.expected, c.key, &back), static_cast<int>(c.data.size()));
        EXPECT_EQ(back, c.data);
    }
}

TEST(ScriptCipher, RoundTripsEveryLengthUpTo300)
{
    const Bytes keys[] = {
        {0x05, 0x03},                                     // reverse only
        {0x10, 0x01},                                     // add only
        {0x00, 0x02},                                     // chain only
        {0xF0, 0x82, 0x01, 0x81, 0xFF, 0x80, 0x9A, 0xFE}, // all three through high bytes
        KeyOf(kValueScriptKey),
        KeyOf(kScriptKey),
    };
    for (const Bytes& key : keys) {
        for (int n = 0; n <= 300; ++n) {
            Bytes data(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37 + n);
            Bytes scrambled = Scramble(data, key);
            ASSERT_EQ(scrambled.size(), data.size() + key.size());
            Bytes back;
            ASSERT_EQ(Unscramble(scrambled, key, &back), n) << "length " << n;
            ASSERT_EQ(back, data) << "length " << n;
        }
    }
}

TEST(ScriptCipher, TransformWorksInPlace)
{
    CScriptCipher cipher;
    Bytes key = KeyOf(kScriptKey);
    Bytes buffer = {'a', 'b', 'c'};
    buffer.resize(3 + key.size());
    ASSERT_EQ(cipher.Transform(CScriptCipher::kScramble, buffer.data(), 3, buffer.data(), key.data(), 20),
              23);
    ASSERT_EQ(cipher.Transform(CScriptCipher::kUnscramble, buffer.data(), 23, buffer.data(), key.data(), 20),
              3);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "abc");
}

TEST(ScriptCipher, WrongKeyOrDamageFailsWithoutWriting)
{
    Bytes data = KeyOf("some configuration text");
    Bytes key = KeyOf(kValueScriptKey);
    Bytes scrambled = Scramble(data, key);

    Bytes other = key;
    other[3] = static_cast<uint8_t>(other[3] + 1);
    Bytes out;
    EXPECT_EQ(Unscramble(scrambled, other, &out), -1);
    EXPECT_EQ(out, Bytes(scrambled.size() + 1, 0xCD)) << "a failed check writes nothing";

    Bytes damaged = scrambled;
    damaged[2] ^= 0x40;
    EXPECT_EQ(Unscramble(damaged, key, &out), -1);

    // An input shorter than the key cannot hold the key.
    EXPECT_EQ(Unscramble(Bytes(scrambled.begin(), scrambled.begin() + 5), key, &out), -1);
}

TEST(ScriptCipher, RefusesEmptyAndOddKeys)
{
    CScriptCipher cipher;
    uint8_t data[4] = {1, 2, 3, 4};
    uint8_t out[16] = {};
    const uint8_t key[3] = {1, 2, 3};
    for (int len : {0, 1, 3, -2}) {
        EXPECT_EQ(cipher.Transform(CScriptCipher::kScramble, data, 4, out, key, len), -1) << len;
        EXPECT_EQ(cipher.Transform(CScriptCipher::kUnscramble, data, 4, out, key, len), -1) << len;
    }
    EXPECT_EQ(cipher.Transform(CScriptCipher::kScramble, data, 4, out, nullptr, 2), -1);
}

TEST(ScriptCipher, FieldsThroughAFile)
{
    testsupport::CScratchDir dir("cipher_fields");
    std::string path = dir.File("fields.bin");
    CScriptCipher cipher;
    const char* pszKey = kScriptKey;

    FILE* pFile = std::fopen(path.c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(cipher.WriteEnciphered("hello", 5, pszKey, 20, pFile), 25);
    EXPECT_EQ(cipher.WriteEnciphered("", 0, pszKey, 20, pFile), 20);
    EXPECT_EQ(cipher.WriteEnciphered("abc", 3, pszKey, 21, pFile), -1);
    std::fclose(pFile);
    EXPECT_EQ(testsupport::ReadFileBytes(path).size(), 45u);

    pFile = std::fopen(path.c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    char text[8] = {};
    EXPECT_EQ(cipher.ReadDeciphered(text, 5, pszKey, 20, pFile), 5);
    EXPECT_EQ(std::string(text, 5), "hello");
    // An empty field answers 0, which differs from a failure (-1).
    EXPECT_EQ(cipher.ReadDeciphered(text, 0, pszKey, 20, pFile), 0);
    // The file is at its end: a further field is short.
    EXPECT_EQ(cipher.ReadDeciphered(text, 1, pszKey, 20, pFile), -1);
    std::fclose(pFile);

    // A huge stored length is refused before anything is allocated for it.
    pFile = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(cipher.ReadDeciphered(text, 0x7FFFFF00, pszKey, 20, pFile), -1);
    EXPECT_EQ(std::ftell(pFile), 0) << "a refused length reads nothing";
    // Wrong key: the check fails.
    const char* pszWrong = "Vb7Lq2Tx9Zp4Hm6wRc3X";
    EXPECT_EQ(cipher.ReadDeciphered(text, 5, pszWrong, 20, pFile), -1);
    std::fclose(pFile);
}
