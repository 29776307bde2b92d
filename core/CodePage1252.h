#pragma once
// Code page 1252, the engine's 8-bit text, and its one conversion table to and
// from Unicode. Every place that turns UTF-16 or UTF-8 into engine text (wide
// block scripts and string tables, the wide/narrow text helpers, UTF-8 files
// written by other programs, SDL's text input) narrows through this table, so
// that "„", "“", "€" and the dashes arrive as the codes the fonts draw
// (U+201E as 0x84, U+20AC as 0x80, ...) and never as stray control codes.
//
// Codes 0x00..0x7F and 0xA0..0xFF stand for the same code points; 0x80..0x9F
// hold typographic characters, except the five unused codes 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D, which stand for the C1 code points of their own value (as
// other systems read them), so that every byte survives a round trip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a narrowing writes for a character that code page 1252 lacks.
constexpr char kCodePage1252Replacement = '?';
// What a decoder answers for a malformed sequence.
constexpr uint32_t kInvalidCodePoint = 0xFFFFFFFFu;

// The code page 1252 code of a code point (0..255), or -1 when it has none.
int CodePage1252FromCodePoint(uint32_t nCodePoint);
// The code point a code page 1252 code stands for.
uint32_t CodePage1252ToCodePoint(unsigned char nCode);
// The code of a code point, or kCodePage1252Replacement when it has none.
char NarrowToCodePage1252(uint32_t nCodePoint);

// Decodes one UTF-8 sequence in [p, pEnd): answers the bytes it takes (at
// least 1 while p < pEnd; never reads past pEnd) and sets *pCodePoint, which is
// kInvalidCodePoint for a malformed, overlong or surrogate sequence (the length
// is then that of the well-formed lead, so that decoding resumes at the byte
// that broke it).
int DecodeUtf8(const unsigned char* p, const unsigned char* pEnd, uint32_t* pCodePoint);
// 1 when the bytes are UTF-8 text that no code page 1252 text would be: every
// byte from 0x80 on belongs to a well-formed multi-byte sequence, and there is
// at least one such sequence. A code page 1252 text with umlauts or quotes
// practically never passes (0xE4 "ä" followed by a letter is malformed UTF-8).
int IsUtf8Text(const char* pText, size_t nLength);
// UTF-8 to code page 1252: characters the code page lacks become the
// replacement; a malformed byte is taken as the code page 1252 character it
// is (a mixed file loses nothing that was already 8-bit). pOffsets (may be
// null) receives, for each character of the result, the byte offset of the
// UTF-8 it came from, and nLength behind the last one.
std::string Utf8ToCodePage1252(const char* pText, size_t nLength, std::vector<size_t>* pOffsets = nullptr);
// Code page 1252 to UTF-8.
std::string CodePage1252ToUtf8(const char* pText, size_t nLength);

// nUnits UTF-16LE units at pBytes (2 bytes each, no mark) to code page 1252:
// a surrogate pair is one character (outside the code page: the replacement),
// and so is a lone surrogate.
std::string Utf16LeToCodePage1252(const uint8_t* pBytes, size_t nUnits);
// The same units to UTF-8 (a lone surrogate becomes U+FFFD), and UTF-8 back to
// UTF-16LE bytes without a mark (a malformed byte becomes its code page 1252
// character): a file of UTF-16 text can be edited as UTF-8 and written back.
std::string Utf16LeToUtf8(const uint8_t* pBytes, size_t nUnits);
std::string Utf8ToUtf16Le(const char* pText, size_t nLength);
