#pragma once
// The engine's printf-style formatter and small text helpers. Text inside the
// engine is 8-bit (code page 1252); 16-bit text is UTF-16 as char16_t.
#include <cstdarg>
#include <cstddef>
#include <string>

// Largest output of FormatToBuffer, terminator included.
constexpr int kFormatBufferSize = 0x20000;

// Formats into pBuffer (capacity nCapacity characters, terminator included; a
// null buffer only counts). Answers the number of characters the whole result
// has, without the terminator, even where the buffer cut it.
// Recognised conversions: %d %i %o %u %x %X (with hh h l ll z j t length
// modifiers), %e %E %f %g %G (L allowed), %p, %s and %S (8-bit text), %%.
// "%n" is refused: written literally, its pointer argument taken but never
// written through. Anything else is written literally, taking no argument.
int FormatString(char* pBuffer, int nCapacity, const char* pszFormat, va_list args);
// FormatString into a buffer of kFormatBufferSize characters.
int FormatToBuffer(char* pBuffer, const char* pszFormat, ...);
// The length the formatted text would have.
int FormatLength(const char* pszFormat, va_list args);
// The whole formatted text, however long: measured first, then formatted into
// a string of that length (args is not consumed).
std::string FormatToString(const char* pszFormat, va_list args);

int StrLength(const char* pszText);
int StrEqual(const char* pszA, const char* pszB);
// strncpy: copies at most n characters, zero-fills the rest up to n, no
// terminator when the source has n or more characters. Answers 1.
int StrCopyN(const char* pszSource, char* pDest, int n);
// Widens each byte, sign-extended as the engine always has (0xE4 -> 0xFFE4),
// until the terminator or nCount characters; writes no terminator. 0 for a
// null pointer or nCount < 1.
int StrToWide(const char* pszText, char16_t* pDest, int nCount);
// Narrows UTF-16 to code page 1252 by the code page's table (U+201E to 0x84,
// U+20AC to 0x80, ...) until a zero character or nCount characters written;
// what the code page lacks becomes kCodePage1252Replacement (a surrogate pair
// is one such character). The units 0xFF80..0xFFFF, StrToWide's form of the
// bytes 0x80..0xFF, narrow back to those bytes. Writes no terminator. 0 for a
// null pointer or nCount < 1.
int WideToStr(const char16_t* pText, char* pDest, int nCount);
void MemCopy(void* pDest, const void* pSource, size_t nBytes);
void MemMove(void* pDest, const void* pSource, size_t nBytes);
// The next character; null stays null.
const char* StrNextChar(const char* pszText);
