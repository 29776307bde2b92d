#pragma once
// The lab container: a named, ordered collection of experiments (CWorldChunk)
// with a current experiment, a score, and the lab (".cml") and experiment
// (".cme") file formats.
//
// Lab file, every field scrambled on its own with the script key (K bytes of
// key plus the field; integers 32-bit little-endian):
//   [FE FF, plain: the lab stores 16-bit chunk names]
//   chunk count (4), lab name (80), score (4), header (header size; the game
//   passes 64: user name 40, version 10, format tag 14), reserved value (4),
//   then each chunk record (see CWorldChunk).
// Experiment file: [FE FF, plain: the description inside the payload is
// 16-bit], header, one chunk record with an 80-byte name.
//
// Files are never trusted: a lab must end with its last record (bytes behind
// it mean a damaged count). A read that fails at any field leaves the container
// empty, with no current experiment, and refuses every lab write until a read
// succeeds (or Reset starts a new lab), so that a half-read lab never replaces
// the whole one on disk. Files are written through a temporary file beside the
// target that is renamed over it only once every byte was written: a failed
// write leaves the old file as it was and answers 0.
//
// A scrambled first field may begin with the bytes FE FF by chance; a read that
// takes them for the mark and then fails is retried from the start without it.
#include "core/COwnedPtrList.h"
#include "core/CScriptCipher.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CLogFile;
class CBaseGame;
class CWorldChunk;

class CWorldContent {
public:
    // The 64-byte file header.
    static constexpr int kHeaderSize = 64;
    static constexpr int kUserNameOffset = 0;
    static constexpr int kUserNameSize = 40;
    static constexpr int kVersionOffset = 40;
    static constexpr int kVersionSize = 10;
    static constexpr int kTagOffset = 50;
    static constexpr int kTagSize = 14;
    static constexpr int kNameSize = 80;
    // Holds the player's lab folder, which lies below the home folder.
    static constexpr int kPathSize = 1024;
    // Largest lab or experiment file read (256 MiB): with the cap on each
    // experiment's payload (CWorldChunk::kMaxPayloadSize) it bounds what a
    // stranger's file can make the game allocate. Real labs take kilobytes.
    static constexpr int64_t kMaxFileSize = int64_t(256) << 20;

    CWorldContent();
    // Deletes every chunk.
    virtual ~CWorldContent();
    CWorldContent(const CWorldContent&) = delete;
    CWorldContent& operator=(const CWorldContent&) = delete;

    // --- Files -----------------------------------------------------------------

    // Writes the lab directory + name + extension. Chunks with an empty
    // payload are left out (and not counted). Answers the bytes written, or 0
    // when the write failed (the old file is untouched) or writing is refused
    // after a failed read.
    int Write(const char* pszLabName, const void* pHeader, int nHeaderSize, const char* pszKey);
    // Reads the lab directory + name + extension into the container (all
    // chunks replaced, no current chunk) and the header into pHeader (zeroed
    // first). Answers the bytes read, or 0; see above for a failed read.
    int Read(const char* pszLabName, void* pHeader, int nHeaderSize, const char* pszKey);
    // The same on an open file, from its start position (used by Read, and by
    // tests and fuzzing on memory files).
    int ReadFrom(FILE* pFile, void* pHeader, int nHeaderSize, const char* pszKey);

    // Writes one experiment file at pszPath: FE FF when the chunk's
    // description is 16-bit, the header, the chunk record with an 80-byte name.
    // Answers the bytes written, or 0 (no chunk, empty payload, write failed).
    int ExportChunk(const char* pszPath, CWorldChunk* pChunk, const void* pHeader, int nHeaderSize,
                    const char* pszKey);
    // Reads an experiment file into a new chunk appended at the end and made
    // current; its description mode follows the file's FE FF mark and is then
    // brought to the container's mode. The header goes into pHeader (zeroed
    // first). When the header is complete (at least 64 bytes) its tag must be
    // the experiment tag, else the file is refused before anything changes.
    // With bReplace, a chunk of the same name is replaced in place by the new
    // one.
    // Answers the bytes read (*ppChunk = the new chunk); 0 when the file could
    // not be read; -1 when it was read but its tag is refused. On failure the
    // container is as it was and *ppChunk is null.
    int ImportChunk(const char* pszPath, CWorldChunk** ppChunk, void* pHeader, int nHeaderSize,
                    const char* pszKey, int bReplace);
    // The same on an open file.
    int ImportFrom(FILE* pFile, CWorldChunk** ppChunk, void* pHeader, int nHeaderSize, const char* pszKey,
                   int bReplace);

    // Format tags: a lab accepts the game's own tag "0.02dravinel" and "0.02rk",
    // an experiment only "0.02dravinel". The tag field (14 bytes at offset 50)
    // is compared exactly, up to its terminating zero or its end. 0 for a
    // header shorter than 64 bytes.
    static int IsLabTagAccepted(const void* pHeader, int nHeaderSize);
    static int IsExperimentTagAccepted(const void* pHeader, int nHeaderSize);
    // Fills a 64-byte header: user name, version and tag, zero-padded and cut
    // to their fields.
    static void MakeHeader(void* pHeader, const char* pszUserName, const char* pszVersion,
                           const char* pszTag);

    // A text field of a header read from a file (user name, version, tag),
    // ending at its zero or at the field's end; empty when the field lies
    // outside the header.
    static std::string GetHeaderText(const void* pHeader, int nHeaderSize, int nOffset, int nSize);

    // The lab name of a file name: the file name without folder and without
    // its last extension ("my.lab.cml" -> "my.lab").
    static std::string GetLabNameOfFile(const char* pszFileName);
    // Names of the lab files in the directory (files ending in the extension),
    // sorted. Answers their number.
    int ListLabs(std::vector<std::string>* pNames) const;

    // --- Chunks ------------------------------------------------------------------

    // A new chunk with that name, the container's cipher and text mode,
    // appended at the end and made current.
    CWorldChunk* AddChunk(const char* pszName);
    CWorldChunk* GetChunk(int nIndex) const;
    int GetChunkCount() const { return m_chunks.GetCount(); }
    int IndexOf(const CWorldChunk* pChunk) const;
    // First chunk whose name equals pszName exactly and which is not pSkip.
    CWorldChunk* FindChunk(const char* pszName, const CWorldChunk* pSkip = nullptr) const;
    CWorldChunk* GetLastPassedChunk() const;
    // Takes pNew out of wherever it stands (or adopts it), puts it in pOld's
    // place and deletes pOld. 0 when pOld is not in the container or the two
    // are the same.
    int ReplaceChunk(CWorldChunk* pOld, CWorldChunk* pNew);
    // Swaps the chunk with its predecessor (bDown 0) or successor (bDown 1).
    // 0 when nothing moved, except that moving the last chunk down answers 1.
    int MoveChunk(CWorldChunk* pChunk, int bDown);
    // Removes and deletes the chunk; 0 when it is not in the container.
    int DeleteChunk(CWorldChunk* pChunk);
    // Deletes every chunk; no current chunk.
    void Clear();
    // Clear, name "0", score 0: a new lab, which may be written again even
    // after a failed read.
    void Reset();
    void SetAllPassed(int bPassed);

    CWorldChunk* GetCurrent() const { return m_pCurrent; }
    // pChunk must be one of the container's chunks or null.
    void SetCurrent(CWorldChunk* pChunk);

    // --- Fields ------------------------------------------------------------------

    int GetScore() const { return m_nScore; }
    void SetScore(int nScore) { m_nScore = nScore; }
    const char* GetName() const { return m_szName; }
    void SetName(const char* pszName);
    uint32_t GetReserved() const { return m_nReserved; }
    void SetDirectory(const char* pszDirectory);
    const char* GetDirectory() const { return m_szDirectory; }
    void SetExtension(const char* pszExtension);
    const char* GetExtension() const { return m_szExtension; }
    // 1 when lab files carry the FE FF mark and 16-bit names; new chunks take
    // it as their description mode.
    void SetUnicode(int bWide) { m_bWide = bWide ? 1 : 0; }
    int IsUnicode() const { return m_bWide; }
    // The application, whose sound device refills its streamed sounds before
    // each chunk is read or written, so that music keeps playing through a
    // long load. None: nothing is refilled.
    void SetOwner(CBaseGame* pOwner) { m_pOwner = pOwner; }
    // The log for failed reads and writes; the chunks report to it too.
    void SetLog(CLogFile* pLog);
    // 1 after a failed read until a good read or Reset.
    int IsWriteBlocked() const { return m_bWriteBlocked; }
    const CScriptCipher& GetCipher() const { return m_cipher; }

private:
    std::string MakeLabPath(const char* pszLabName) const;
    // 1 (logged) when more than kMaxFileSize bytes remain in the file.
    int IsTooLarge(FILE* pFile) const;
    // Reads the lab body after the optional mark; chunks are appended.
    int ReadBody(FILE* pFile, int bWide, void* pHeader, int nHeaderSize, const char* pszKey);
    // Reads the experiment body into pChunk; answers the bytes read or 0, -1 for a refused tag.
    int ReadExperimentBody(FILE* pFile, CWorldChunk* pChunk, void* pHeader, int nHeaderSize,
                           const char* pszKey);
    // The whole lab file in memory (empty chunks left out); 1, or 0 when a
    // field could not be scrambled or stored.
    int BuildLabFile(std::vector<uint8_t>* pBytes, const void* pHeader, int nHeaderSize, const char* pszKey);
    // Writes the bytes through the temporary file; 1 or 0.
    int WriteSafely(const std::string& path, const std::vector<uint8_t>& bytes) const;
    void RefillStreams();
    void Log(const char* pszFormat, ...) const;
    CListPos<CWorldChunk*> PosOf(const CWorldChunk* pChunk) const;

    COwnedPtrList<CWorldChunk> m_chunks;
    CWorldChunk* m_pCurrent = nullptr;
    int m_bWide = 0;
    CScriptCipher m_cipher;
    uint32_t m_nReserved = 0;
    char m_szName[kNameSize] = {};
    char m_szDirectory[kPathSize] = {};
    char m_szExtension[kPathSize] = {};
    int m_nScore = 0;
    CBaseGame* m_pOwner = nullptr;
    CLogFile* m_pLog = nullptr;
    int m_bWriteBlocked = 0;
};
