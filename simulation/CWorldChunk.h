#pragma once
// One experiment of a lab: its name, its passed flag and its payload, the
// level record that the level writes into it and reads back from it.
//
// The payload is a stream: it keeps its size (the bytes it holds) apart from
// its cursor (where the next read or append happens). Appending grows the
// payload when it passes the end; reading never goes past the size; writing
// the chunk to a file stores the whole payload whatever the cursor is.
//
// Two text modes are kept apart:
//   - the name mode, set by every Read and Write to the width used for the
//     name in the file (labs with the FE FF mark store 16-bit names);
//   - the payload's text mode, the width of the description inside the level
//     record (1 = 16-bit units). The container sets it from the file the chunk
//     came from; the level sets it before it stores a record and reads it when
//     it restores one. Writing a chunk with narrow names (experiment files)
//     therefore never changes how its description is read.
//
// Chunk record in a file (every field scrambled on its own with the script
// key, K bytes of key plus the field's bytes; integers 32-bit little-endian):
//   passed flag (1 byte), payload size (4), name (80 bytes, or 160 bytes of
//   16-bit units in the wide name mode), payload (size bytes). A sealed level
//   record is stored with a seal that covers the name and the passed flag too
//   (CRecordSeal); Read turns it back into the record's own seal, or leaves it
//   broken when name, flag or record were damaged.
#include <cstdint>
#include <cstdio>
#include <vector>

class CLogFile;
class CScriptCipher;

class CWorldChunk {
public:
    static constexpr int kNameSize = 80;
    // Largest payload a chunk record may declare (16 MiB). A real level record
    // takes a few kilobytes; a larger size is damage or a stranger's file and
    // is refused with a log line before anything is allocated.
    static constexpr int kMaxPayloadSize = 16 << 20;

    // pCipher: the container's scrambler, used for every field (none: Read
    // and Write fail).
    explicit CWorldChunk(const CScriptCipher* pCipher = nullptr, int bWideText = 0);
    virtual ~CWorldChunk();
    CWorldChunk(const CWorldChunk&) = delete;
    CWorldChunk& operator=(const CWorldChunk&) = delete;

    // --- Payload stream ----------------------------------------------------

    // Copies n bytes at the cursor (growing the payload past its end) and
    // advances the cursor. 1, or 0 for a negative count, null data or a
    // payload that would pass kMaxPayloadSize.
    int AppendData(const void* pData, int nLength);
    // Copies n bytes from the cursor and advances it. 0 (nothing copied, the
    // cursor kept) when fewer than n bytes lie between cursor and size.
    int ReadData(void* pBuffer, int nLength);
    // Moves the cursor; 0 when the position is outside 0 .. size.
    int Seek(int nPosition);
    int Tell() const { return m_nCursor; }
    int GetSize() const { return static_cast<int>(m_data.size()); }
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    // Frees the payload; size and cursor become 0.
    void ClearData();

    // --- Fields --------------------------------------------------------------

    void SetPassed(int bPassed) { m_nPassed = bPassed ? 1 : 0; }
    int IsPassed() const { return m_nPassed != 0; }
    // The name, at most 79 characters (longer names are cut).
    void SetName(const char* pszName);
    const char* GetName() const { return m_szName; }
    // Width of the name as last read or written (1 = 16-bit units).
    int IsWideName() const { return m_bWideName; }
    // The payload's text mode (see above). SetWideText only records the mode:
    // for a record about to be written afresh.
    int IsWideText() const { return m_bWideText; }
    void SetWideText(int bWide) { m_bWideText = bWide ? 1 : 0; }
    // Brings the description inside a stored level record to the given width
    // (narrowing keeps the low byte of each unit, widening sign-extends each
    // byte as the engine's text widening does) and records the mode. 1 when
    // done or nothing needed doing; 0 when the payload is no well-formed level
    // record (then nothing changes).
    int ConvertWideText(int bWide);
    void SetCipher(const CScriptCipher* pCipher) { m_pCipher = pCipher; }
    // Where Read reports a refused record (may be null: nothing is written).
    void SetLog(CLogFile* pLog) { m_pLog = pLog; }

    // --- File record -----------------------------------------------------------

    // Writes the chunk record at the file's position, names wide or narrow.
    // Answers the bytes written, or 0 when a write fails, the payload is empty
    // (an empty chunk is never written: nothing could restore it) or there is
    // no cipher or key.
    int Write(FILE* pFile, const char* pszKey, int bWideName);
    // Frees the payload, zeroes the passed flag and reads a chunk record from
    // the file's position. Every length is checked against what is left in
    // the file before anything is allocated, and a payload above
    // kMaxPayloadSize is refused; an empty payload reads back.
    // Answers the bytes read, or 0 as soon as a field fails (short file,
    // failed key check, negative size); the payload is then empty. The text
    // mode is left to the caller, who knows the file it came from.
    int Read(FILE* pFile, const char* pszKey, int bWideName);

    // Bytes the record of a chunk takes in a file, for a key of nKeyLength.
    static int64_t GetRecordSize(int64_t nPayloadSize, int nKeyLength, int bWideName);

private:
    int m_nPassed = 0;
    int m_bWideName = 0;
    int m_bWideText = 0;
    char m_szName[kNameSize] = {};
    const CScriptCipher* m_pCipher = nullptr;
    CLogFile* m_pLog = nullptr;
    int m_nCursor = 0;
    std::vector<uint8_t> m_data;
};
