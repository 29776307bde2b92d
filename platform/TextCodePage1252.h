#pragma once
// Narrowing of SDL's UTF-8 text into the engine's 8-bit code page 1252,
// through the engine's one code page table (core/CodePage1252.h).
#include <string>

// Converts pszUtf8 to code page 1252. Characters that code page 1252 cannot
// show, control characters (below 32, 127 and C1) and malformed UTF-8 sequences are dropped.
// When pCursor is given it holds a position counted in characters of the
// input and is rewritten to the same place counted in the output.
std::string NarrowUtf8ToCodePage1252(const char* pszUtf8, int* pCursor = nullptr);

// The code page 1252 code of a Unicode code point; 0 when it has none (C1
// controls have none).
int CodePointToCodePage1252(unsigned int nCodePoint);
