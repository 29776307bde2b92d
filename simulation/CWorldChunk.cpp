#include "simulation/CWorldChunk.h"

#include "core/ByteOrder.h"
#include "core/CLogFile.h"
#include "core/CScriptCipher.h"
#include "core/StrUtil.h"
#include "simulation/CRecordSeal.h"

#include <cstring>

CWorldChunk::CWorldChunk(const CScriptCipher* pCipher, int bWideText)
    : m_bWideText(bWideText ? 1 : 0), m_pCipher(pCipher)
{
}

CWorldChunk::~CWorldChunk() = default;

int CWorldChunk::AppendData(const void* pData, int nLength)
{
    if (nLength < 0 || (nLength > 0 && !pData)) return 0;
    const int64_t nEnd = static_cast<int64_t>(m_nCursor) + nLength;
    // Nothing is stored that Read would refuse.
    if (nEnd > kMaxPayloadSize) return 0;
    if (nEnd > static_cast<int64_t>(m_data.size())) m_data.resize(static_cast<size_t>(nEnd));
    if (nLength > 0) std::memcpy(m_data.data() + m_nCursor, pData, static_cast<size_t>(nLength));
    m_nCursor = static_cast<int>(nEnd);
    return 1;
}

int CWorldChunk::ReadData(void* pBuffer, int nLength)
{
    if (nLength < 0 || (nLength > 0 && !pBuffer)) return 0;
    if (static_cast<int64_t>(m_nCursor) + nLength > static_cast<int64_t>(m_data.size())) return 0;
    if (nLength > 0) std::memcpy(pBuffer, m_data.data() + m_nCursor, static_cast<size_t>(nLength));
    m_nCursor += nLength;
    return 1;
}

int CWorldChunk::Seek(int nPosition)
{
    if (nPosition < 0 || nPosition > GetSize()) return 0;
    m_nCursor = nPosition;
    return 1;
}

void CWorldChunk::ClearData()
{
    std::vector<uint8_t>().swap(m_data);
    m_nCursor = 0;
}

void CWorldChunk::SetName(const char* pszName)
{
    std::memset(m_szName, 0, sizeof(m_szName));
    if (pszName) StrCopyN(pszName, m_szName, kNameSize - 1);
}

namespace {

// Where the description of a level record lies (T, code stream, L, link
// records, D, description of D bytes or D 16-bit units, time value, gravity
// mode): its start and its unit count. 0 when the record is too short for it
// in the given text mode.
int FindDescription(const std::vector<uint8_t>& data, int bWide, int64_t* pnStart, int64_t* pnUnits)
{
    const int64_t nSize = static_cast<int64_t>(data.size());
    int64_t nPos = 0;
    for (int nBlock = 0; nBlock < 2; ++nBlock) {
        if (nPos + 4 > nSize) return 0;
        nPos += 4 + static_cast<int64_t>(GetU32LE(data.data() + nPos));
    }
    if (nPos + 4 > nSize) return 0;
    *pnUnits = GetU32LE(data.data() + nPos);
    *pnStart = nPos + 4;
    return *pnStart + (bWide ? 2 : 1) * *pnUnits + 8 <= nSize;
}

// Appends nUnits characters of pText in the other text mode: widened as the
// engine widens text (each byte sign-extended), or narrowed to low bytes.
void AppendConverted(std::vector<uint8_t>& out, const uint8_t* pText, int64_t nUnits, int bWide)
{
    for (int64_t i = 0; i < nUnits; ++i) {
        if (!bWide) {
            out.push_back(pText[2 * i]);
            continue;
        }
        char16_t unit = 0;
        const char c[2] = {static_cast<char>(pText[i]), 0};
        StrToWide(c, &unit, 1);
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

// The name a reader makes of the stored name field: the low byte of each
// 16-bit unit up to the first zero unit, or the 8-bit field; everything
// behind the first zero cleared, so that names compare (and seal) alike.
void NameOfField(const uint8_t* pField, int bWideName, char* pName)
{
    const int nSize = CWorldChunk::kNameSize;
    std::memset(pName, 0, static_cast<size_t>(nSize));
    if (bWideName) {
        for (int i = 0; i < nSize - 1; ++i) {
            pName[i] = static_cast<char>(pField[2 * i]);
            if (pField[2 * i] == 0 && pField[2 * i + 1] == 0) break;
        }
    } else {
        std::memcpy(pName, pField, static_cast<size_t>(nSize - 1));
    }
    const size_t nLength = strnlen(pName, static_cast<size_t>(nSize - 1));
    std::memset(pName + nLength, 0, static_cast<size_t>(nSize) - nLength);
}

} // namespace

int CWorldChunk::ConvertWideText(int bWide)
{
    bWide = bWide ? 1 : 0;
    if (bWide == m_bWideText) return 1;
    if (m_data.empty()) {
        m_bWideText = bWide;
        return 1;
    }
    // A sealed record is converted without its seal and sealed again; a
    // broken seal is damage that a conversion must not paper over.
    const int64_t nSealed = CRecordSeal::SealedLength(m_data.data(), static_cast<int64_t>(m_data.size()));
    if (nSealed < 0) return 0;
    const int bSealed = nSealed != static_cast<int64_t>(m_data.size());
    std::vector<uint8_t> body(m_data.begin(), m_data.begin() + nSealed);
    int64_t nTextStart = 0, nUnits = 0;
    if (!FindDescription(body, m_bWideText, &nTextStart, &nUnits)) return 0;
    const int64_t nSize = static_cast<int64_t>(m_data.size());
    const int64_t nOldBytes = m_bWideText ? nUnits * 2 : nUnits;
    const int64_t nNewBytes = bWide ? nUnits * 2 : nUnits;
    if (nSize - nOldBytes + nNewBytes > kMaxPayloadSize) return 0;

    std::vector<uint8_t> converted(body.begin(), body.begin() + nTextStart);
    converted.reserve(static_cast<size_t>(nSize - nOldBytes + nNewBytes));
    AppendConverted(converted, body.data() + nTextStart, nUnits, bWide);
    converted.insert(converted.end(), body.begin() + nTextStart + nOldBytes, body.end());
    if (bSealed) {
        const std::vector<uint8_t> seal =
            CRecordSeal::Make(converted.data(), static_cast<int64_t>(converted.size()));
        converted.insert(converted.end(), seal.begin(), seal.end());
    }
    if (m_nCursor > static_cast<int>(converted.size())) m_nCursor = static_cast<int>(converted.size());
    m_data.swap(converted);
    m_bWideText = bWide;
    return 1;
}

int64_t CWorldChunk::GetRecordSize(int64_t nPayloadSize, int nKeyLength, int bWideName)
{
    return 4 * static_cast<int64_t>(nKeyLength) + 1 + 4 + (bWideName ? 2 * kNameSize : kNameSize) +
           nPayloadSize;
}

int CWorldChunk::Write(FILE* pFile, const char* pszKey, int bWideName)
{
    if (!pFile || !m_pCipher || !pszKey || m_data.empty() || GetSize() > kMaxPayloadSize) return 0;
    const int nKeyLength = StrLength(pszKey);
    bWideName = bWideName ? 1 : 0;
    if (GetRecordSize(GetSize(), nKeyLength, bWideName) > INT32_MAX) return 0;

    uint8_t nPassed = static_cast<uint8_t>(m_nPassed);
    uint8_t aSize[4];
    PutU32LE(aSize, static_cast<uint32_t>(GetSize()));
    uint8_t aName[2 * kNameSize] = {};
    int nNameBytes = kNameSize;
    if (bWideName) {
        char16_t aWide[kNameSize] = {};
        StrToWide(m_szName, aWide, kNameSize - 1);
        for (int i = 0; i < kNameSize; ++i) {
            aName[2 * i] = static_cast<uint8_t>(aWide[i]);
            aName[2 * i + 1] = static_cast<uint8_t>(aWide[i] >> 8);
        }
        nNameBytes = 2 * kNameSize;
    } else {
        std::memcpy(aName, m_szName, kNameSize);
        aName[kNameSize - 1] = 0;
    }
    m_bWideName = bWideName;
    // The seal stored with the record covers the name as a reader will see it.
    char szSealedName[kNameSize];
    NameOfField(aName, bWideName, szSealedName);
    const std::vector<uint8_t> payload = CRecordSeal::ToFile(m_data, nPassed, szSealedName);

    const uint8_t* pKey = reinterpret_cast<const uint8_t*>(pszKey);
    int nTotal = 0;
    const struct {
        const uint8_t* pData;
        int nLength;
    } aFields[] = {{&nPassed, 1}, {aSize, 4}, {aName, nNameBytes}, {payload.data(), GetSize()}};
    for (const auto& field : aFields) {
        int nWritten = m_pCipher->WriteEnciphered(field.pData, field.nLength, pKey, nKeyLength, pFile);
        if (nWritten != field.nLength + nKeyLength) return 0;
        nTotal += nWritten;
    }
    return nTotal;
}

int CWorldChunk::Read(FILE* pFile, const char* pszKey, int bWideName)
{
    ClearData();
    m_nPassed = 0;
    if (!pFile || !m_pCipher || !pszKey) return 0;
    const int nKeyLength = StrLength(pszKey);
    const uint8_t* pKey = reinterpret_cast<const uint8_t*>(pszKey);
    bWideName = bWideName ? 1 : 0;

    uint8_t nPassed = 0;
    if (m_pCipher->ReadDeciphered(&nPassed, 1, pKey, nKeyLength, pFile) != 1) return 0;
    uint8_t aSize[4];
    if (m_pCipher->ReadDeciphered(aSize, 4, pKey, nKeyLength, pFile) != 4) return 0;
    const uint32_t nStoredSize = GetU32LE(aSize);
    if (nStoredSize > static_cast<uint32_t>(INT32_MAX)) return 0;
    const int nSize = static_cast<int>(nStoredSize);

    uint8_t aName[2 * kNameSize];
    const int nNameBytes = bWideName ? 2 * kNameSize : kNameSize;
    if (m_pCipher->ReadDeciphered(aName, nNameBytes, pKey, nKeyLength, pFile) != nNameBytes) return 0;

    // The size is checked against the cap and the rest of the file before the
    // payload is allocated, so a damaged size cannot exhaust memory.
    if (nSize > kMaxPayloadSize) {
        if (m_pLog)
            m_pLog->Printf(
                "Experiment record declares %d payload bytes, more than an experiment may have (%d)\n", nSize,
                kMaxPayloadSize);
        return 0;
    }
    if (!CScriptCipher::HasBytesLeft(pFile, static_cast<int64_t>(nSize) + nKeyLength)) return 0;
    // Read straight into the vector that becomes the payload: the record is
    // held once, not once scrambled and once plain.
    std::vector<uint8_t> payload;
    if (m_pCipher->ReadDeciphered(&payload, nSize, pKey, nKeyLength, pFile) != nSize) return 0;

    NameOfField(aName, bWideName, m_szName);
    // A record whose stored seal does not cover this name and passed mark is
    // kept as read: its seal stays broken and no level restores it.
    if (!CRecordSeal::FromFile(&payload, nPassed, m_szName) && m_pLog)
        m_pLog->Printf("Experiment '%s': its check does not match its name, passed mark and record\n", m_szName);

    m_nPassed = nPassed;
    m_bWideName = bWideName;
    m_data.swap(payload);
    m_nCursor = 0;
    return static_cast<int>(GetRecordSize(nSize, nKeyLength, bWideName));
}
