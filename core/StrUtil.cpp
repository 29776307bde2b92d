#include "core/StrUtil.h"

#include "core/CodePage1252.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Collects output, bounded by the capacity, counting every character.
class CFormatSink {
public:
    CFormatSink(char* pBuffer, int nCapacity) : m_pBuffer(pBuffer), m_nCapacity(nCapacity) {}

    void Put(char c)
    {
        if (m_pBuffer && m_nCount < m_nCapacity - 1) m_pBuffer[m_nCount] = c;
        ++m_nCount;
    }
    void Put(const char* pText, size_t nLength)
    {
        for (size_t i = 0; i < nLength; ++i) Put(pText[i]);
    }
    int Finish()
    {
        if (m_pBuffer && m_nCapacity > 0) {
            int nEnd = m_nCount < m_nCapacity - 1 ? m_nCount : m_nCapacity - 1;
            m_pBuffer[nEnd] = 0;
        }
        return m_nCount;
    }

private:
    char* m_pBuffer;
    int m_nCapacity;
    int m_nCount = 0;
};

enum class ELength { None, Char, Short, Long, LongLong, Size, IntMax, PtrDiff, LongDouble };

// Formats one conversion measured first, so no fixed scratch buffer can overflow.
template <typename T> void PutConversion(CFormatSink& sink, const std::string& fmt, T value)
{
    int nNeeded = std::snprintf(nullptr, 0, fmt.c_str(), value);
    if (nNeeded <= 0) return;
    std::string out(static_cast<size_t>(nNeeded) + 1, '\0');
    std::snprintf(&out[0], out.size(), fmt.c_str(), value);
    sink.Put(out.data(), static_cast<size_t>(nNeeded));
}

void PutInteger(CFormatSink& sink, const std::string& fmt, char conv, ELength length, va_list& args)
{
    bool bSigned = conv == 'd' || conv == 'i';
    switch (length) {
    case ELength::Long:
        if (bSigned)
            PutConversion(sink, fmt, va_arg(args, long));
        else
            PutConversion(sink, fmt, va_arg(args, unsigned long));
        break;
    case ELength::LongLong:
        if (bSigned)
            PutConversion(sink, fmt, va_arg(args, long long));
        else
            PutConversion(sink, fmt, va_arg(args, unsigned long long));
        break;
    case ELength::Size:
        PutConversion(sink, fmt, va_arg(args, size_t));
        break;
    case ELength::IntMax:
        PutConversion(sink, fmt, va_arg(args, intmax_t));
        break;
    case ELength::PtrDiff:
        PutConversion(sink, fmt, va_arg(args, ptrdiff_t));
        break;
    default:
        // char and short arguments arrive promoted to int; the modifier in the
        // format narrows them again.
        if (bSigned)
            PutConversion(sink, fmt, va_arg(args, int));
        else
            PutConversion(sink, fmt, va_arg(args, unsigned int));
        break;
    }
}

// Reads the length modifier at p; answers it and advances p past it.
ELength ReadLength(const char*& p)
{
    switch (*p) {
    case 'h':
        if (p[1] == 'h') {
            p += 2;
            return ELength::Char;
        }
        ++p;
        return ELength::Short;
    case 'l':
        if (p[1] == 'l') {
            p += 2;
            return ELength::LongLong;
        }
        ++p;
        return ELength::Long;
    case 'z':
        ++p;
        return ELength::Size;
    case 'j':
        ++p;
        return ELength::IntMax;
    case 't':
        ++p;
        return ELength::PtrDiff;
    case 'L':
        ++p;
        return ELength::LongDouble;
    default:
        return ELength::None;
    }
}

// One conversion of a format: what is handed on to the C runtime and the
// conversion character.
struct SConversion {
    std::string fmt;         // "%", flags, width, precision, length modifier
    std::string fmtNoLength; // the same without the length modifier
    ELength length = ELength::None;
    char conv = 0; // 0: the format ended inside the conversion
};

// Reads the conversion behind a "%" at p and advances p past it. Flags, width
// and precision stay part of the format handed on; a "*" would take an argument
// the engine never passes, so it is dropped.
SConversion ReadConversion(const char*& p)
{
    SConversion c;
    c.fmt = "%";
    while (*p && std::strchr("-+ #0", *p)) c.fmt += *p++;
    while (*p == '*' || (*p >= '0' && *p <= '9')) {
        if (*p != '*') c.fmt += *p;
        ++p;
    }
    if (*p == '.') {
        c.fmt += *p++;
        while (*p == '*' || (*p >= '0' && *p <= '9')) {
            if (*p != '*') c.fmt += *p;
            ++p;
        }
    }
    c.fmtNoLength = c.fmt;
    const char* pLength = p;
    c.length = ReadLength(p);
    c.fmt.append(pLength, static_cast<size_t>(p - pLength));
    c.conv = *p;
    if (c.conv) ++p;
    return c;
}

// Formats one recognised conversion with its argument; answers 0 for a
// conversion this formatter does not take (written literally by the caller).
int PutArgument(CFormatSink& sink, const SConversion& c, va_list& args)
{
    if (c.conv == 's' || c.conv == 'S') {
        const char* pszText = va_arg(args, const char*);
        if (pszText) sink.Put(pszText, std::strlen(pszText));
    } else if (std::strchr("diouxX", c.conv)) {
        // "L" belongs to floating conversions only; with an integer the C
        // runtime would read a long long from an int argument.
        if (c.length == ELength::LongDouble)
            PutInteger(sink, c.fmtNoLength + c.conv, c.conv, ELength::None, args);
        else
            PutInteger(sink, c.fmt + c.conv, c.conv, c.length, args);
    } else if (std::strchr("eEfgG", c.conv)) {
        if (c.length == ELength::LongDouble)
            PutConversion(sink, c.fmtNoLength + "L" + c.conv, va_arg(args, long double));
        else
            PutConversion(sink, c.fmtNoLength + c.conv, va_arg(args, double));
    } else if (c.conv == 'p') {
        PutConversion(sink, std::string("%p"), va_arg(args, void*));
    } else if (c.conv == 'n') {
        // Refused: nothing is ever written through the pointer. Its argument
        // is still taken so that the conversions behind it stay in step.
        (void)va_arg(args, void*);
        return 0;
    } else {
        return 0;
    }
    return 1;
}

} // namespace

int FormatString(char* pBuffer, int nCapacity, const char* pszFormat, va_list argsIn)
{
    CFormatSink sink(pBuffer, nCapacity);
    if (!pszFormat) return sink.Finish();
    va_list args;
    va_copy(args, argsIn);
    const char* p = pszFormat;
    while (*p) {
        if (*p != '%') {
            sink.Put(*p++);
            continue;
        }
        if (p[1] == '%') {
            sink.Put('%');
            p += 2;
            continue;
        }
        const char* pStart = p++;
        const SConversion conversion = ReadConversion(p);
        // A format that ends inside a conversion, "%n" and unknown conversions
        // are written as they stand.
        if (!conversion.conv || !PutArgument(sink, conversion, args))
            sink.Put(pStart, static_cast<size_t>(p - pStart));
    }
    va_end(args);
    return sink.Finish();
}

int FormatToBuffer(char* pBuffer, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int nCount = FormatString(pBuffer, kFormatBufferSize, pszFormat, args);
    va_end(args);
    return nCount;
}

int FormatLength(const char* pszFormat, va_list args) { return FormatString(nullptr, 0, pszFormat, args); }

std::string FormatToString(const char* pszFormat, va_list args)
{
    const int nLength = FormatLength(pszFormat, args);
    std::string out(static_cast<size_t>(nLength) + 1, '\0');
    FormatString(&out[0], nLength + 1, pszFormat, args);
    out.resize(static_cast<size_t>(nLength));
    return out;
}

int StrLength(const char* pszText) { return pszText ? static_cast<int>(std::strlen(pszText)) : 0; }

int StrEqual(const char* pszA, const char* pszB)
{
    if (!pszA || !pszB) return pszA == pszB;
    return std::strcmp(pszA, pszB) == 0;
}

int StrCopyN(const char* pszSource, char* pDest, int n)
{
    if (!pszSource || !pDest || n <= 0) return 1;
    std::strncpy(pDest, pszSource, static_cast<size_t>(n));
    return 1;
}

int StrToWide(const char* pszText, char16_t* pDest, int nCount)
{
    if (!pszText || !pDest || nCount < 1) return 0;
    for (int i = 0; i < nCount && pszText[i]; ++i) {
        int8_t nSigned = static_cast<int8_t>(pszText[i]);
        pDest[i] = static_cast<char16_t>(static_cast<int16_t>(nSigned));
    }
    return 1;
}

namespace {

// StrToWide's form of the bytes 0x80..0xFF (sign-extended): they narrow back
// to themselves, so that engine text survives a widening and a narrowing.
constexpr char16_t kFirstSignExtended = 0xFF80;

bool IsSurrogateUnit(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogateUnit(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogateUnit(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

int WideToStr(const char16_t* pText, char* pDest, int nCount)
{
    if (!pText || !pDest || nCount < 1) return 0;
    const char16_t* p = pText;
    for (int i = 0; i < nCount && *p; ++i) {
        const char16_t c = *p++;
        if (c >= kFirstSignExtended) {
            pDest[i] = static_cast<char>(c & 0xFF);
        } else if (IsSurrogateUnit(c)) {
            // A pair (or a lone half) is one character the code page lacks.
            if (IsHighSurrogateUnit(c) && IsLowSurrogateUnit(*p)) ++p;
            pDest[i] = kCodePage1252Replacement;
        } else {
            pDest[i] = NarrowToCodePage1252(c);
        }
    }
    return 1;
}

void MemCopy(void* pDest, const void* pSource, size_t nBytes)
{
    if (nBytes) std::memcpy(pDest, pSource, nBytes);
}

void MemMove(void* pDest, const void* pSource, size_t nBytes)
{
    if (nBytes) std::memmove(pDest, pSource, nBytes);
}

const char* StrNextChar(const char* pszText) { return pszText ? pszText + 1 : nullptr; }
