/*
 * Keeps an ordered list of CWorldChunk records together with a lab name, a score and a reserved
 * word, and moves them to and from scrambled lab files. Writing builds the whole file in memory
 * through an open_memstream FILE*, field by field through the one shared CScriptCipher, and then
 * hands the bytes to WriteFileSafely in a single call. Reading parses the fields in the same
 * order. It first tries a leading FE FF mark as wide text and tries again without it. On any
 * failure it empties the container and sets m_bWriteBlocked, so Write refuses until a read
 * succeeds or Reset runs. Single chunks are exported and imported as experiment files holding a
 * mark, an optional header and one record, and an imported chunk joins the list only once it was
 * read whole.
 */
#include "game/CWorldContent.h"

#include "game/CBaseGame.h"
#include "core/ByteOrder.h"
#include "core/CLogFile.h"
#include "core/SafeFileWrite.h"
#include "core/StrUtil.h"
#include "simulation/CWorldChunk.h"
#include "platform/CSoundDevice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

const char kOwnTag[] = "0.02dravinel";
const char kOldLabTag[] = "0.02rk";
const uint8_t kWideMark[2] = {0xFE, 0xFF};

// The tag field equals pszTag exactly: same characters, then a zero or the
// field's end.
int TagEquals(const void* pHeader, int nHeaderSize, const char* pszTag)
{
    // A header shorter than kHeaderSize has no tag field and never matches.
    if (!pHeader || nHeaderSize < CWorldContent::kHeaderSize) return 0;
    const char* pField = static_cast<const char*>(pHeader) + CWorldContent::kTagOffset;
    // strnlen stops at kTagSize, so a tag that fills its field without a zero is compared over the
    // whole field, and a pszTag longer than the field can never match.
    const size_t nLength = strnlen(pField, CWorldContent::kTagSize);
    return nLength == std::strlen(pszTag) && std::memcmp(pField, pszTag, nLength) == 0;
}

// Collects a file's bytes in memory through a FILE*, so that the chunk and
// cipher writers can be used and the whole file goes to disk in one safe step.
class CMemoryFile {
public:
    // open_memstream keeps m_pBuffer and m_nSize current on each flush and close; when it fails,
    // m_pFile stays null, which Get and Finish pass on to callers.
    CMemoryFile() { m_pFile = open_memstream(&m_pBuffer, &m_nSize); }
    ~CMemoryFile()
    {
        if (m_pFile) std::fclose(m_pFile);
        // The buffer belongs to the caller of open_memstream and outlives fclose, so it is freed
        // here whether or not Finish copied it.
        std::free(m_pBuffer);
    }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    FILE* Get() const { return m_pFile; }
    // Closes the stream and hands out its bytes; 0 when the stream failed.
    int Finish(std::vector<uint8_t>* pBytes)
    {
        if (!m_pFile) return 0;
        // The error flag is read before fclose, which also flushes; either failure makes the
        // answer 0.
        int bOk = std::ferror(m_pFile) == 0;
        bOk = std::fclose(m_pFile) == 0 && bOk;
        m_pFile = nullptr;
        // m_pBuffer and m_nSize are final only after fclose; an empty stream leaves *pBytes
        // unchanged.
        if (bOk && m_nSize > 0) pBytes->assign(m_pBuffer, m_pBuffer + m_nSize);
        return bOk;
    }

private:
    FILE* m_pFile = nullptr;
    char* m_pBuffer = nullptr;
    size_t m_nSize = 0;
};

// Scrambles one field and writes it; 1 when all of it was written.
int WriteField(const CScriptCipher& cipher, const void* pData, int nLength, const char* pszKey, FILE* pFile)
{
    const int nKeyLength = StrLength(pszKey);
    // The cipher writes the key bytes along with the data, so a whole field is nLength +
    // nKeyLength bytes; with an 8-byte key, a 4-byte count takes 12.
    return cipher.WriteEnciphered(static_cast<const uint8_t*>(pData), nLength,
                                  reinterpret_cast<const uint8_t*>(pszKey), nKeyLength,
                                  pFile) == nLength + nKeyLength;
}

// Reads and unscrambles one field; 1 when all of it was read and checked.
int ReadField(const CScriptCipher& cipher, void* pData, int nLength, const char* pszKey, FILE* pFile)
{
    const int nKeyLength = StrLength(pszKey);
    // Reading answers only the payload length, because the cipher consumes the key bytes itself.
    return cipher.ReadDeciphered(static_cast<uint8_t*>(pData), nLength,
                                 reinterpret_cast<const uint8_t*>(pszKey), nKeyLength, pFile) == nLength;
}

// 1 when the file begins (at its current position) with FE FF; the position
// is moved behind the mark then, and kept otherwise.
int SkipWideMark(FILE* pFile)
{
    const off_t start = ftello(pFile);
    uint8_t aMark[2] = {0, 0};
    if (std::fread(aMark, 1, 2, pFile) == 2 && aMark[0] == kWideMark[0] && aMark[1] == kWideMark[1]) return 1;
    // A short read at the end of the file sets EOF, which is cleared before the position is
    // restored so that later reads still work.
    std::clearerr(pFile);
    fseeko(pFile, start, SEEK_SET);
    return 0;
}

} // namespace

CWorldContent::CWorldContent() : m_chunks(20) {}

CWorldContent::~CWorldContent() { Clear(); }

// --- Fields -------------------------------------------------------------------

void CWorldContent::SetName(const char* pszName)
{
    std::memset(m_szName, 0, sizeof(m_szName));
    if (pszName) StrCopyN(pszName, m_szName, kNameSize - 1);
}

void CWorldContent::SetDirectory(const char* pszDirectory)
{
    std::memset(m_szDirectory, 0, sizeof(m_szDirectory));
    if (pszDirectory) StrCopyN(pszDirectory, m_szDirectory, kPathSize - 1);
}

void CWorldContent::SetExtension(const char* pszExtension)
{
    std::memset(m_szExtension, 0, sizeof(m_szExtension));
    if (pszExtension) StrCopyN(pszExtension, m_szExtension, kPathSize - 1);
}

void CWorldContent::SetLog(CLogFile* pLog)
{
    m_pLog = pLog;
    for (CWorldChunk* pEach : m_chunks) pEach->SetLog(pLog);
}

void CWorldContent::RefillStreams()
{
    CSoundDevice* pDevice = m_pOwner ? m_pOwner->GetSoundDevice() : nullptr;
    if (pDevice) pDevice->UpdateStreams();
}

void CWorldContent::Log(const char* pszFormat, ...) const
{
    if (!m_pLog) return;
    char szLine[512];
    va_list args;
    va_start(args, pszFormat);
    FormatString(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    m_pLog->Write(szLine);
}

std::string CWorldContent::MakeLabPath(const char* pszLabName) const
{
    return std::string(m_szDirectory) + (pszLabName ? pszLabName : "") + m_szExtension;
}

// --- Chunks -------------------------------------------------------------------

CListPos<CWorldChunk*> CWorldContent::PosOf(const CWorldChunk* pChunk) const
{
    return m_chunks.GetList().Find(const_cast<CWorldChunk*>(pChunk));
}

CWorldChunk* CWorldContent::AddChunk(const char* pszName)
{
    // A new chunk shares this container's cipher and takes the current description mode m_bWide;
    // the list owns it, and it becomes current.
    CWorldChunk* pChunk = new CWorldChunk(&m_cipher, m_bWide);
    pChunk->SetLog(m_pLog);
    pChunk->SetName(pszName);
    m_chunks.Add(pChunk);
    m_pCurrent = pChunk;
    return pChunk;
}

CWorldChunk* CWorldContent::GetChunk(int nIndex) const
{
    CListPos<CWorldChunk*> pos = m_chunks.GetList().GetPosAt(nIndex);
    // A negative or out-of-range index gives an invalid position and so nullptr.
    return pos.IsValid() ? pos.Get() : nullptr;
}

int CWorldContent::IndexOf(const CWorldChunk* pChunk) const
{
    int nIndex = 0;
    // A linear search by pointer; it answers -1 when the chunk is not in the list.
    for (CWorldChunk* pEach : m_chunks) {
        if (pEach == pChunk) return nIndex;
        ++nIndex;
    }
    return -1;
}

CWorldChunk* CWorldContent::FindChunk(const char* pszName, const CWorldChunk* pSkip) const
{
    if (!pszName) return nullptr;
    for (CWorldChunk* pEach : m_chunks) {
        // The first match in list order wins; pSkip lets a caller look for another chunk that has
        // the same name as one it already holds.
        if (pEach != pSkip && std::strcmp(pEach->GetName(), pszName) == 0) return pEach;
    }
    return nullptr;
}

CWorldChunk* CWorldContent::GetLastPassedChunk() const
{
    CWorldChunk* pLast = nullptr;
    for (CWorldChunk* pEach : m_chunks) {
        // pLast keeps being overwritten, so the result is the passed chunk nearest the end of the
        // list, not the first one.
        if (pEach->IsPassed()) pLast = pEach;
    }
    return pLast;
}

int CWorldContent::ReplaceChunk(CWorldChunk* pOld, CWorldChunk* pNew)
{
    // Replacing a chunk with itself or with nothing is refused before anything changes.
    if (!pNew || pOld == pNew) return 0;
    CListPos<CWorldChunk*> oldPos = PosOf(pOld);
    if (!pOld || !oldPos.IsValid()) return 0;
    // ImportFrom adds pNew to the list before calling this, so it is detached first and then takes
    // pOld's slot and index.
    m_chunks.Detach(pNew);
    pNew->SetCipher(&m_cipher);
    pNew->SetLog(m_pLog);
    oldPos.Get() = pNew;
    // m_pCurrent must not keep pointing at the chunk deleted below.
    if (m_pCurrent == pOld) m_pCurrent = nullptr;
    delete pOld;
    return 1;
}

int CWorldContent::MoveChunk(CWorldChunk* pChunk, int bDown)
{
    CListPos<CWorldChunk*> pos = PosOf(pChunk);
    if (!pChunk || !pos.IsValid()) return 0;
    CListPos<CWorldChunk*> other = pos;
    if (bDown)
        other.Next();
    else
        other.Prev();
    if (!other.IsValid()) return bDown ? 1 : 0;
    // Only the two pointers in the list swap; the chunks themselves and m_pCurrent stay as they
    // are.
    std::swap(pos.Get(), other.Get());
    return 1;
}

int CWorldContent::DeleteChunk(CWorldChunk* pChunk)
{
    CListPos<CWorldChunk*> pos = PosOf(pChunk);
    if (!pChunk || !pos.IsValid()) return 0;
    // Cleared before the delete, so m_pCurrent never points at a freed chunk.
    if (m_pCurrent == pChunk) m_pCurrent = nullptr;
    m_chunks.DeleteAt(pos);
    return 1;
}

void CWorldContent::Clear()
{
    // As in DeleteChunk, the current pointer is dropped before the chunks go.
    m_pCurrent = nullptr;
    m_chunks.DeleteAll();
}

void CWorldContent::Reset()
{
    Clear();
    SetName("0");
    m_nScore = 0;
    // This is one way to lift the block that a failed read puts on Write.
    m_bWriteBlocked = 0;
}

void CWorldContent::SetAllPassed(int bPassed)
{
    for (CWorldChunk* pEach : m_chunks) pEach->SetPassed(bPassed);
}

void CWorldContent::SetCurrent(CWorldChunk* pChunk)
{
    // A chunk that is not in this container's list cannot become current.
    m_pCurrent = pChunk && PosOf(pChunk).IsValid() ? pChunk : nullptr;
}

// --- Tags and names ---------------------------------------------------------------

int CWorldContent::IsLabTagAccepted(const void* pHeader, int nHeaderSize)
{
    // Lab files accept either tag, and experiment files accept only kOwnTag.
    return TagEquals(pHeader, nHeaderSize, kOwnTag) || TagEquals(pHeader, nHeaderSize, kOldLabTag);
}

int CWorldContent::IsExperimentTagAccepted(const void* pHeader, int nHeaderSize)
{
    return TagEquals(pHeader, nHeaderSize, kOwnTag);
}

void CWorldContent::MakeHeader(void* pHeader, const char* pszUserName, const char* pszVersion,
                               const char* pszTag)
{
    char* p = static_cast<char*>(pHeader);
    // Zeroing the whole header first leaves every byte after each text at zero, so the same texts
    // always give the same header bytes.
    std::memset(p, 0, kHeaderSize);
    // Each text keeps a terminating zero inside its field.
    if (pszUserName) StrCopyN(pszUserName, p + kUserNameOffset, kUserNameSize - 1);
    if (pszVersion) StrCopyN(pszVersion, p + kVersionOffset, kVersionSize - 1);
    if (pszTag) StrCopyN(pszTag, p + kTagOffset, kTagSize - 1);
}

std::string CWorldContent::GetHeaderText(const void* pHeader, int nHeaderSize, int nOffset, int nSize)
{
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap around past the
    // check.
    if (!pHeader || nOffset < 0 || nSize <= 0 || static_cast<int64_t>(nOffset) + nSize > nHeaderSize)
        return std::string();
    const char* pField = static_cast<const char*>(pHeader) + nOffset;
    // The text stops at the first zero or at the field's end, whichever comes first.
    return std::string(pField, strnlen(pField, static_cast<size_t>(nSize)));
}

std::string CWorldContent::GetLabNameOfFile(const char* pszFileName)
{
    if (!pszFileName) return std::string();
    std::string name(pszFileName);
    // Both slash kinds count as separators. Example: labs\a.b.lab gives a.b, while .lab stays .lab
    // because a dot at the start is kept.
    size_t nSlash = name.find_last_of("/\\");
    if (nSlash != std::string::npos) name.erase(0, nSlash + 1);
    size_t nDot = name.rfind('.');
    if (nDot != std::string::npos && nDot > 0) name.erase(nDot);
    return name;
}

int CWorldContent::ListLabs(std::vector<std::string>* pNames) const
{
    if (!pNames) return 0;
    pNames->clear();
    const std::string extension(m_szExtension);
    std::error_code error;
    // An empty directory means the working directory.
    std::filesystem::path folder = m_szDirectory[0] ? std::filesystem::path(m_szDirectory) : ".";
    // An error while opening or advancing the iterator ends the listing quietly and keeps the
    // names found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string file = it->path().filename().string();
        // The name must be longer than the extension, so a file named exactly like the extension
        // is left out; the comparison is case-sensitive.
        if (file.size() <= extension.size() ||
            file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        // Names come back without the extension, in the form MakeLabPath takes them.
        pNames->push_back(file.substr(0, file.size() - extension.size()));
    }
    // Sorting makes the order independent of how the directory enumerates its entries.
    std::sort(pNames->begin(), pNames->end());
    return static_cast<int>(pNames->size());
}

// --- Writing ---------------------------------------------------------------------

int CWorldContent::WriteSafely(const std::string& path, const std::vector<uint8_t>& bytes) const
{
    if (!WriteFileSafely(path.c_str(), bytes.data(), bytes.size())) {
        Log("Could not write '%s'\n", path.c_str());
        return 0;
    }
    return 1;
}

int CWorldContent::Write(const char* pszLabName, const void* pHeader, int nHeaderSize, const char* pszKey)
{
    const std::string path = MakeLabPath(pszLabName);
    // ReadFrom sets this after a failed read, so a lab that could not be read is never overwritten
    // by the emptied container.
    if (m_bWriteBlocked) {
        Log("Lab '%s' is not written: its last read failed\n", path.c_str());
        return 0;
    }
    // The header pointer may be null only when the size is zero; a bad key refuses the write
    // before any file is touched.
    if (!pszKey || !CScriptCipher::IsValidKey(pszKey, StrLength(pszKey)) || nHeaderSize < 0 ||
        (nHeaderSize > 0 && !pHeader))
        return 0;

    // A chunk that was never stored has nothing that could be restored.
    for (CWorldChunk* pEach : m_chunks) {
        // These chunks are only reported here; BuildLabFile leaves them out itself.
        if (pEach->GetSize() == 0)
            Log("Lab '%s': empty experiment '%s' left out\n", path.c_str(), pEach->GetName());
    }
    std::vector<uint8_t> bytes;
    if (!BuildLabFile(&bytes, pHeader, nHeaderSize, pszKey)) {
        Log("Lab '%s' could not be written\n", path.c_str());
        return 0;
    }
    if (!WriteSafely(path, bytes)) return 0;
    return static_cast<int>(bytes.size());
}

int CWorldContent::BuildLabFile(std::vector<uint8_t>* pBytes, const void* pHeader, int nHeaderSize,
                                const char* pszKey)
{
    // The count written must match the records that follow, so empty chunks are left out of it, as
    // they are left out of the loop below.
    int nCount = 0;
    for (CWorldChunk* pEach : m_chunks) {
        if (pEach->GetSize() > 0) ++nCount;
    }
    CMemoryFile memory;
    FILE* pFile = memory.Get();
    if (!pFile) return 0;
    int bOk = 1;
    // The field order here is the order ReadBody expects: optional mark, count, name, score,
    // header, reserved, then the records.
    if (m_bWide) bOk = std::fwrite(kWideMark, 1, 2, pFile) == 2;
    uint8_t aCount[4], aScore[4], aReserved[4];
    PutU32LE(aCount, static_cast<uint32_t>(nCount));
    // The score's bits are stored as an unsigned 32-bit little-endian word, and ReadBody casts
    // them back to int.
    PutU32LE(aScore, static_cast<uint32_t>(m_nScore));
    PutU32LE(aReserved, m_nReserved);
    bOk = bOk && WriteField(m_cipher, aCount, 4, pszKey, pFile);
    // All kNameSize bytes are written, so the zeroing in SetName decides what follows the name in
    // the file.
    bOk = bOk && WriteField(m_cipher, m_szName, kNameSize, pszKey, pFile);
    bOk = bOk && WriteField(m_cipher, aScore, 4, pszKey, pFile);
    if (nHeaderSize > 0) bOk = bOk && WriteField(m_cipher, pHeader, nHeaderSize, pszKey, pFile);
    bOk = bOk && WriteField(m_cipher, aReserved, 4, pszKey, pFile);
    for (CWorldChunk* pEach : m_chunks) {
        if (!bOk) break;
        if (pEach->GetSize() == 0) continue;
        // Called before each record, so the sound device's streams go on being refilled throughout
        // a long write.
        RefillStreams();
        // The lab's records all share one description mode.
        pEach->ConvertWideText(m_bWide);
        bOk = pEach->Write(pFile, pszKey, m_bWide) > 0;
    }
    // Finish runs even after a failed field, so the stream is always closed; both steps must
    // succeed.
    return memory.Finish(pBytes) && bOk;
}

int CWorldContent::ExportChunk(const char* pszPath, CWorldChunk* pChunk, const void* pHeader, int nHeaderSize,
                               const char* pszKey)
{
    if (!pszPath || !pChunk || !pszKey || !CScriptCipher::IsValidKey(pszKey, StrLength(pszKey)) ||
        nHeaderSize < 0 || (nHeaderSize > 0 && !pHeader))
        return 0;
    if (pChunk->GetSize() == 0) {
        Log("Experiment '%s' is empty and not exported\n", pChunk->GetName());
        return 0;
    }
    // The chunk is made to use this container's cipher, the same one that scrambles the header
    // written around it.
    pChunk->SetCipher(&m_cipher);

    CMemoryFile memory;
    FILE* pFile = memory.Get();
    if (!pFile) return 0;
    int bOk = 1;
    // The mark tells the importer how the description is stored.
    if (pChunk->IsWideText()) bOk = std::fwrite(kWideMark, 1, 2, pFile) == 2;
    // Unlike a lab, an experiment file has no count, name, score or reserved fields, only the
    // mark, the header and one record.
    if (nHeaderSize > 0) bOk = bOk && WriteField(m_cipher, pHeader, nHeaderSize, pszKey, pFile);
    // Names in experiment files are always 8-bit.
    bOk = bOk && pChunk->Write(pFile, pszKey, 0) > 0;
    std::vector<uint8_t> bytes;
    if (!memory.Finish(&bytes) || !bOk) {
        Log("Experiment '%s' could not be written\n", pszPath);
        return 0;
    }
    if (!WriteSafely(pszPath, bytes)) return 0;
    return static_cast<int>(bytes.size());
}

// --- Reading ---------------------------------------------------------------------

int CWorldContent::IsTooLarge(FILE* pFile) const
{
    // The remaining size is checked before any field is read, so an oversized file is refused
    // without reading it.
    if (!CScriptCipher::HasBytesLeft(pFile, kMaxFileSize + 1)) return 0;
    Log("File of more than %lld bytes refused: no lab is that large\n", static_cast<long long>(kMaxFileSize));
    return 1;
}

int CWorldContent::ReadBody(FILE* pFile, int bWide, void* pHeader, int nHeaderSize, const char* pszKey)
{
    // The container is emptied first; when a later step fails, ReadFrom clears whatever was read
    // so far.
    Clear();
    m_bWide = bWide;
    const int nKeyLength = StrLength(pszKey);
    int64_t nTotal = 0;

    uint8_t aCount[4];
    if (!ReadField(m_cipher, aCount, 4, pszKey, pFile)) return 0;
    const uint32_t nCount = GetU32LE(aCount);
    char szName[kNameSize];
    if (!ReadField(m_cipher, szName, kNameSize, pszKey, pFile)) return 0;
    // A name that fills its whole field is cut to kNameSize - 1 characters so that it ends in a
    // zero.
    szName[kNameSize - 1] = 0;
    uint8_t aScore[4];
    if (!ReadField(m_cipher, aScore, 4, pszKey, pFile)) return 0;
    if (nHeaderSize > 0 && !ReadField(m_cipher, pHeader, nHeaderSize, pszKey, pFile)) return 0;
    uint8_t aReserved[4];
    if (!ReadField(m_cipher, aReserved, 4, pszKey, pFile)) return 0;
    // Each field costs the key length plus its own size, as in WriteField; with an 8-byte key, the
    // four fixed fields come to 32 + 12 + kNameSize bytes.
    nTotal += 4 * static_cast<int64_t>(nKeyLength) + 4 + kNameSize + 4 + 4;
    if (nHeaderSize > 0) nTotal += nKeyLength + nHeaderSize;

    // Every chunk takes at least its record with an empty payload: a count
    // that the rest of the file cannot hold is refused at once.
    const int64_t nMinimum = CWorldChunk::GetRecordSize(0, nKeyLength, bWide);
    // Example: a count of 1000 with a minimum record of 50 bytes needs 50000 bytes left, otherwise
    // no chunk is allocated at all.
    if (!CScriptCipher::HasBytesLeft(pFile, static_cast<int64_t>(nCount) * nMinimum)) return 0;

    for (uint32_t i = 0; i < nCount; ++i) {
        // A new chunk takes the lab's description mode, m_bWide = bWide.
        CWorldChunk* pChunk = AddChunk("");
        RefillStreams();
        // Each record is read directly into its new chunk; a failed one stops the read, and
        // ReadFrom then clears the chunks added so far.
        const int nRead = pChunk->Read(pFile, pszKey, bWide);
        if (nRead <= 0) return 0;
        nTotal += nRead;
    }
    // The game writes nothing behind the last record: bytes there mean the
    // count in front was damaged and records would be lost unseen.
    if (std::fgetc(pFile) != EOF) {
        Log("Lab has bytes behind its last experiment: its count is damaged\n");
        return 0;
    }
    // The total is answered as an int, so a larger sum counts as a failure.
    if (nTotal > INT32_MAX) return 0;
    // The name, score and reserved word are taken over only once every record has been read.
    SetName(szName);
    m_nScore = static_cast<int>(GetU32LE(aScore));
    m_nReserved = GetU32LE(aReserved);
    m_pCurrent = nullptr;
    return static_cast<int>(nTotal);
}

int CWorldContent::ReadFrom(FILE* pFile, void* pHeader, int nHeaderSize, const char* pszKey)
{
    // The caller's header is zeroed up front, so a failed read never leaves old or partial header
    // bytes in it.
    if (nHeaderSize > 0 && pHeader) std::memset(pHeader, 0, static_cast<size_t>(nHeaderSize));
    int nResult = 0;
    if (pFile && pszKey && CScriptCipher::IsValidKey(pszKey, StrLength(pszKey)) && nHeaderSize >= 0 &&
        (nHeaderSize == 0 || pHeader) && !IsTooLarge(pFile)) {
        // The start is remembered so that the read can begin again from the same place without the
        // mark.
        const off_t start = ftello(pFile);
        if (SkipWideMark(pFile)) {
            nResult = ReadBody(pFile, 1, pHeader, nHeaderSize, pszKey);
            // The two mark bytes are counted in the size read.
            if (nResult > 0) nResult += 2;
            // The first scrambled field may begin with FE FF by chance.
            if (nResult <= 0 && fseeko(pFile, start, SEEK_SET) == 0) {
                std::clearerr(pFile);
                // Zeroed again because the wide attempt may have filled part of the header.
                if (nHeaderSize > 0) std::memset(pHeader, 0, static_cast<size_t>(nHeaderSize));
                nResult = ReadBody(pFile, 0, pHeader, nHeaderSize, pszKey);
            }
        } else {
            nResult = ReadBody(pFile, 0, pHeader, nHeaderSize, pszKey);
        }
    }
    if (nResult <= 0) {
        // Half a lab is never kept: nothing of it can be saved over the whole.
        Clear();
        // The description mode falls back to narrow, and the name, score and reserved word are
        // emptied too.
        m_bWide = 0;
        SetName("");
        m_nScore = 0;
        m_nReserved = 0;
        // Write checks this flag and refuses while it is set.
        m_bWriteBlocked = 1;
        return 0;
    }
    // A successful read lifts a block left by an earlier failed one.
    m_bWriteBlocked = 0;
    return nResult;
}

int CWorldContent::Read(const char* pszLabName, void* pHeader, int nHeaderSize, const char* pszKey)
{
    const std::string path = MakeLabPath(pszLabName);
    FILE* pFile = std::fopen(path.c_str(), "rb");
    if (!pFile) {
        Log("Lab '%s' could not be opened\n", path.c_str());
        // ReadFrom without a file still empties the container and blocks writing, as any failed
        // read does.
        return ReadFrom(nullptr, pHeader, nHeaderSize, pszKey);
    }
    int nResult = ReadFrom(pFile, pHeader, nHeaderSize, pszKey);
    std::fclose(pFile);
    if (nResult <= 0) Log("Lab '%s' could not be read\n", path.c_str());
    return nResult;
}

int CWorldContent::ReadExperimentBody(FILE* pFile, CWorldChunk* pChunk, void* pHeader, int nHeaderSize,
                                      const char* pszKey)
{
    const int nKeyLength = StrLength(pszKey);
    int64_t nTotal = 0;
    if (nHeaderSize > 0) {
        if (!ReadField(m_cipher, pHeader, nHeaderSize, pszKey, pFile)) return 0;
        // The tag decides before anything of the container changes.
        if (nHeaderSize >= kHeaderSize && !IsExperimentTagAccepted(pHeader, nHeaderSize)) return -1;
        nTotal += nKeyLength + nHeaderSize;
    }
    // Experiment records are always read as narrow names, matching the 0 that ExportChunk passes
    // when writing.
    const int nRead = pChunk->Read(pFile, pszKey, 0);
    if (nRead <= 0) return 0;
    nTotal += nRead;
    return nTotal > INT32_MAX ? 0 : static_cast<int>(nTotal);
}

int CWorldContent::ImportFrom(FILE* pFile, CWorldChunk** ppChunk, void* pHeader, int nHeaderSize,
                              const char* pszKey, int bReplace)
{
    // The outputs are reset first, so a failure leaves no stale chunk pointer or header bytes
    // behind.
    if (ppChunk) *ppChunk = nullptr;
    if (nHeaderSize > 0 && pHeader) std::memset(pHeader, 0, static_cast<size_t>(nHeaderSize));
    if (!pFile || !pszKey || !CScriptCipher::IsValidKey(pszKey, StrLength(pszKey)) || nHeaderSize < 0 ||
        (nHeaderSize > 0 && !pHeader) || IsTooLarge(pFile))
        return 0;

    // The chunk is read on its own and joins the container only once it is whole.
    CWorldChunk* pChunk = new CWorldChunk(&m_cipher, 0);
    pChunk->SetLog(m_pLog);
    const off_t start = ftello(pFile);
    int bWideText = SkipWideMark(pFile);
    int nResult = ReadExperimentBody(pFile, pChunk, pHeader, nHeaderSize, pszKey);
    // Only a read failure (0) is retried without the mark; a refused tag (-1) is final.
    if (nResult == 0 && bWideText && fseeko(pFile, start, SEEK_SET) == 0) {
        // The first scrambled field may begin with FE FF by chance.
        std::clearerr(pFile);
        bWideText = 0;
        if (pHeader && nHeaderSize > 0) std::memset(pHeader, 0, static_cast<size_t>(nHeaderSize));
        nResult = ReadExperimentBody(pFile, pChunk, pHeader, nHeaderSize, pszKey);
    }
    if (nResult <= 0) {
        delete pChunk;
        return nResult < 0 ? -1 : 0;
    }
    if (bWideText) nResult += 2;

    // The text mode the file had is recorded before the chunk is converted to the lab's mode.
    pChunk->SetWideText(bWideText);
    // The lab's records share one description mode; a record that is no
    // level record keeps its own.
    pChunk->ConvertWideText(m_bWide);
    // The old chunk is looked up before the new one is added, so the search cannot find the new
    // chunk itself.
    CWorldChunk* pOld = bReplace ? FindChunk(pChunk->GetName(), nullptr) : nullptr;
    m_chunks.Add(pChunk);
    // ReplaceChunk then moves the new chunk into the old one's slot and deletes the old one;
    // without a match, the new chunk stays at the end of the list.
    if (pOld) ReplaceChunk(pOld, pChunk);
    m_pCurrent = pChunk;
    if (ppChunk) *ppChunk = pChunk;
    // The answer is the number of bytes read, including the two mark bytes when the file had them.
    return nResult;
}

int CWorldContent::ImportChunk(const char* pszPath, CWorldChunk** ppChunk, void* pHeader, int nHeaderSize,
                               const char* pszKey, int bReplace)
{
    if (ppChunk) *ppChunk = nullptr;
    if (nHeaderSize > 0 && pHeader) std::memset(pHeader, 0, static_cast<size_t>(nHeaderSize));
    FILE* pFile = pszPath ? std::fopen(pszPath, "rb") : nullptr;
    if (!pFile) {
        Log("Experiment '%s' could not be opened\n", pszPath ? pszPath : "");
        return 0;
    }
    int nResult = ImportFrom(pFile, ppChunk, pHeader, nHeaderSize, pszKey, bReplace);
    std::fclose(pFile);
    // Separate log lines tell an unreadable or damaged file apart from one whose format tag was
    // refused.
    if (nResult == 0)
        Log("Experiment '%s' could not be read\n", pszPath);
    else if (nResult < 0)
        Log("Experiment '%s' has a format tag that is not accepted\n", pszPath);
    return nResult;
}
