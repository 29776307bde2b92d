// Lab (".cml") and experiment (".cme") files: exact sizes, round trips in
// both name modes, damaged and cut files, failed writes, import and export.
#include "LevelRecordFixture.h"
#include "core/ByteOrder.h"
#include "game/CBaseGame.h"
#include "core/CLogFile.h"
#include "core/CScriptCipher.h"
#include "core/GameKeys.h"
#include "simulation/CRecordSeal.h"
#include "simulation/CWorldChunk.h"
#include "game/CWorldContent.h"
#include "platform/CSoundDeviceNull.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::CScratchDir;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr int K = 20; // the script key's length
// sizeof counts the literal's terminator, hence the minus one. The key is passed with length K to
// the cipher in the hand-written files below.
static_assert(sizeof(kScriptKey) - 1 == K, "sizes below assume a 20-character key");

using gametest::MakeRecord;
using gametest::Payload;
using gametest::SHeader;

// Appends the record as a new chunk's payload, asserting that AppendData reports 1, then sets the
// passed mark.
void AddExperiment(CWorldContent& lab, const char* pszName, const std::vector<uint8_t>& record, int bPassed)
{
    CWorldChunk* pChunk = lab.AddChunk(pszName);
    ASSERT_EQ(pChunk->AppendData(record.data(), static_cast<int>(record.size())), 1);
    pChunk->SetPassed(bPassed);
}

// A lab of three experiments in the given name mode, with a scratch folder.
struct SLabFixture {
    CScratchDir dir;
    CWorldContent lab;
    SHeader header;
    std::vector<std::vector<uint8_t>> records;

    // The three records differ in size. The second carries a 700-byte code stream and a
    // description with a byte above 0x7F, the third an empty description. Experiments one and
    // three are marked passed.
    explicit SLabFixture(const char* pszName, int bWide) : dir(pszName)
    {
        lab.SetDirectory((dir.Path().string() + "/").c_str());
        lab.SetExtension(".cml");
        lab.SetUnicode(bWide);
        lab.SetName("Mein Labor");
        lab.SetScore(1234);
        records.push_back(MakeRecord("level one", "Bring the ball into the cup", bWide));
        records.push_back(MakeRecord(std::string(700, 'z'), "Zw\xF6lf", bWide));
        records.push_back(MakeRecord("x", "", bWide));
        AddExperiment(lab, "Ball and cup", records[0], 1);
        AddExperiment(lab, "Gears", records[1], 0);
        AddExperiment(lab, "Candle", records[2], 1);
    }
    // Write("lab") puts the file here, because the directory is set with a trailing slash and the
    // extension is appended to the name.
    std::string LabPath() const { return dir.File("lab.cml"); }
    // Passes the whole SHeader buffer, so its size is the header field's size. Returns the bytes
    // written, or 0 on failure.
    int Write() { return lab.Write("lab", header.bytes, sizeof(header.bytes), kScriptKey); }

    // Adds each field's plain size plus K: count 4, lab name 80, a 4-byte value, header 64,
    // another 4-byte value, then per experiment the passed mark 1, size 4, name 80 or 160, and the
    // payload. Narrow, the lab part is 256 bytes and each experiment 165 plus its record; wide
    // adds the 2-byte mark and 80 per name.
    int64_t ExpectedSize(int bWide) const
    {
        int64_t n = (bWide ? 2 : 0) + (4 + K) + (80 + K) + (4 + K) + (64 + K) + (4 + K);
        for (const auto& r : records)
            n += 4 * K + 1 + 4 + (bWide ? 160 : 80) + static_cast<int64_t>(r.size());
        return n;
    }
};

TEST(WorldFiles, LabRoundTripNarrowAndWide)
{
    for (int bWide = 0; bWide <= 1; ++bWide) {
        SCOPED_TRACE(bWide ? "wide" : "narrow");
        SLabFixture fixture("lab_round_trip", bWide);
        const int nWritten = fixture.Write();
        // Write returns the byte count, which must equal both the computed size and the file's
        // length on disk.
        ASSERT_EQ(nWritten, fixture.ExpectedSize(bWide));
        const std::string bytes = ReadFileBytes(fixture.LabPath());
        ASSERT_EQ(static_cast<int64_t>(bytes.size()), fixture.ExpectedSize(bWide));
        // The file starts with FE FF exactly when the lab is wide, and no temporary file is left
        // behind.
        EXPECT_EQ(bytes.compare(0, 2, "\xFE\xFF") == 0, bWide == 1);
        EXPECT_FALSE(std::filesystem::exists(fixture.LabPath() + ".tmp"));

        CWorldContent read;
        read.SetDirectory(fixture.lab.GetDirectory());
        read.SetExtension(".cml");
        SHeader header("");
        ASSERT_EQ(read.Read("lab", header.bytes, sizeof(header.bytes), kScriptKey), nWritten);
        EXPECT_EQ(std::memcmp(header.bytes, fixture.header.bytes, sizeof(header.bytes)), 0);
        EXPECT_STREQ(read.GetName(), "Mein Labor");
        EXPECT_EQ(read.GetScore(), 1234);
        EXPECT_EQ(read.IsUnicode(), bWide);
        // A freshly read lab has no current chunk, and each payload's cursor sits at 0.
        EXPECT_EQ(read.GetCurrent(), nullptr);
        ASSERT_EQ(read.GetChunkCount(), 3);
        const char* names[] = {"Ball and cup", "Gears", "Candle"};
        const int passed[] = {1, 0, 1};
        for (int i = 0; i < 3; ++i) {
            CWorldChunk* pChunk = read.GetChunk(i);
            EXPECT_STREQ(pChunk->GetName(), names[i]);
            EXPECT_EQ(pChunk->IsPassed(), passed[i]);
            EXPECT_EQ(Payload(*pChunk), fixture.records[i]);
            EXPECT_EQ(pChunk->Tell(), 0);
            EXPECT_EQ(pChunk->IsWideName(), bWide);
            EXPECT_EQ(pChunk->IsWideText(), bWide);
        }
        // Written back as read: the same bytes.
        ASSERT_EQ(read.Write("lab", header.bytes, sizeof(header.bytes), kScriptKey), nWritten);
        EXPECT_EQ(ReadFileBytes(fixture.LabPath()), bytes);
    }
}

TEST(WorldFiles, ReservedValueAndHeaderlessLabs)
{
    SLabFixture fixture("lab_headerless", 0);
    // A null header of size 0 leaves the 64+K header field out of the file entirely. The file
    // reads back the same way, and the reserved value comes back as 0.
    ASSERT_GT(fixture.lab.Write("nohead", nullptr, 0, kScriptKey), 0);
    const int64_t nExpected = fixture.ExpectedSize(0) - (64 + K);
    EXPECT_EQ(static_cast<int64_t>(ReadFileBytes(fixture.dir.File("nohead.cml")).size()), nExpected);
    CWorldContent read;
    read.SetDirectory(fixture.lab.GetDirectory());
    read.SetExtension(".cml");
    EXPECT_EQ(read.Read("nohead", nullptr, 0, kScriptKey), nExpected);
    EXPECT_EQ(read.GetReserved(), 0u);
    EXPECT_EQ(read.GetChunkCount(), 3);
}

TEST(WorldFiles, ChunkPayloadKeepsSizeAndCursorApart)
{
    CWorldContent lab;
    CWorldChunk* pChunk = lab.AddChunk("stream");
    const char text[] = "0123456789";
    ASSERT_EQ(pChunk->AppendData(text, 10), 1);
    EXPECT_EQ(pChunk->GetSize(), 10);
    // Appending leaves the cursor at the end, 10 here. Seek and ReadData move the cursor, while
    // the size counts the bytes stored.
    EXPECT_EQ(pChunk->Tell(), 10);
    ASSERT_EQ(pChunk->Seek(4), 1);
    char buffer[16] = {};
    ASSERT_EQ(pChunk->ReadData(buffer, 3), 1);
    EXPECT_STREQ(buffer, "456");
    // At cursor 7 with size 10, four bytes would run past the end, so ReadData fails whole rather
    // than reading three.
    EXPECT_EQ(pChunk->ReadData(buffer, 4), 0) << "reading past the size fails";
    EXPECT_EQ(pChunk->Tell(), 7) << "and keeps the cursor";
    // Offset 11 on a 10-byte payload and offset -1 both make Seek return 0.
    EXPECT_EQ(pChunk->Seek(11), 0);
    EXPECT_EQ(pChunk->Seek(-1), 0);
    // Appending inside the payload overwrites and grows only past the end.
    ASSERT_EQ(pChunk->Seek(8), 1);
    // From cursor 8, "ab" overwrites bytes 8 and 9 and "cd" extends the payload from 10 to 12
    // bytes.
    ASSERT_EQ(pChunk->AppendData("abcd", 4), 1);
    EXPECT_EQ(pChunk->GetSize(), 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pChunk->GetData()), 12), "01234567abcd");

    // A write stores the whole payload, wherever the cursor is.
    ASSERT_EQ(pChunk->Seek(2), 1);
    CScratchDir dir("chunk_cursor");
    lab.SetDirectory((dir.Path().string() + "/").c_str());
    lab.SetExtension(".cml");
    // Written with the cursor at 2, the chunk still reads back with all 12 bytes.
    ASSERT_GT(lab.Write("c", nullptr, 0, kScriptKey), 0);
    CWorldContent read;
    read.SetDirectory(lab.GetDirectory());
    read.SetExtension(".cml");
    ASSERT_GT(read.Read("c", nullptr, 0, kScriptKey), 0);
    ASSERT_EQ(read.GetChunkCount(), 1);
    EXPECT_EQ(read.GetChunk(0)->GetSize(), 12);

    // ClearData drops the bytes and puts the cursor back to 0, so any read then fails.
    pChunk->ClearData();
    EXPECT_EQ(pChunk->GetSize(), 0);
    EXPECT_EQ(pChunk->Tell(), 0);
    EXPECT_EQ(pChunk->ReadData(buffer, 1), 0);
}

TEST(WorldFiles, TagAcceptanceTable)
{
    struct SCase {
        const char* tag;
        int bLab;
        int bExperiment;
    };
    // Tags match exactly and case-sensitively. A lab accepts "0.02dravinel" and "0.02rk", an
    // experiment only the first. Longer, shorter, trailing-space, empty and renumbered tags are
    // refused by both.
    const SCase cases[] = {
        {"0.02dravinel", 1, 1},  {"0.02rk", 1, 0},  {"0.02Dravinel", 0, 0}, {"0.02dravine", 0, 0},
        {"0.02dravinel ", 0, 0}, {"0.02rk2", 0, 0}, {"0.02r", 0, 0},        {"", 0, 0},
        {"0.01dravinel", 0, 0},  {"0.02RK", 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.tag);
        SHeader header(c.tag);
        EXPECT_EQ(CWorldContent::IsLabTagAccepted(header.bytes, sizeof(header.bytes)), c.bLab);
        EXPECT_EQ(CWorldContent::IsExperimentTagAccepted(header.bytes, sizeof(header.bytes)), c.bExperiment);
    }
    // A tag that fills its field without a terminator is compared with a bound.
    SHeader full;
    // Fills all kTagSize bytes of the field with no terminator. Reading stops at the field's end,
    // so the extra characters make the tag differ.
    std::memcpy(full.bytes + CWorldContent::kTagOffset, "0.02dravinelXY", CWorldContent::kTagSize);
    EXPECT_EQ(CWorldContent::IsLabTagAccepted(full.bytes, sizeof(full.bytes)), 0);
    // A terminator inside the field ends the tag there, so whatever follows it does not matter.
    std::memcpy(full.bytes + CWorldContent::kTagOffset, "0.02dravinel\0Y", CWorldContent::kTagSize);
    EXPECT_EQ(CWorldContent::IsExperimentTagAccepted(full.bytes, sizeof(full.bytes)), 1);
    EXPECT_EQ(
        CWorldContent::GetHeaderText(full.bytes, 64, CWorldContent::kTagOffset, CWorldContent::kTagSize),
        "0.02dravinel");
    std::memcpy(full.bytes + CWorldContent::kTagOffset, "0.02dravinelXY", CWorldContent::kTagSize);
    EXPECT_EQ(
        CWorldContent::GetHeaderText(full.bytes, 64, CWorldContent::kTagOffset, CWorldContent::kTagSize),
        "0.02dravinelXY")
        << "a full field ends at its end";
    // With only 60 header bytes the field does not fit, and the text is empty.
    EXPECT_EQ(
        CWorldContent::GetHeaderText(full.bytes, 60, CWorldContent::kTagOffset, CWorldContent::kTagSize), "");
    // A header too short to hold the tag is never accepted.
    SHeader good;
    // A 63-byte header is refused although the same bytes pass at 64. A null header is refused
    // too.
    EXPECT_EQ(CWorldContent::IsLabTagAccepted(good.bytes, 63), 0);
    EXPECT_EQ(CWorldContent::IsLabTagAccepted(nullptr, 64), 0);
}

// Offsets at which the fields of the fixture's lab file end.
std::vector<size_t> FieldBoundaries(const SLabFixture& fixture, int bWide)
{
    // Collects the running offset after each field. Narrow, the lab fields end at 24, 124, 148,
    // 232 and 256, and the first experiment's fields at 277, 301, 401 and 401 plus its record and
    // K. Wide adds a boundary at 2 after the mark, shifts the rest by 2 and uses 180-byte name
    // fields.
    std::vector<size_t> ends;
    size_t n = bWide ? 2 : 0;
    if (bWide) ends.push_back(n);
    for (int nField : {4, 80, 4, 64, 4}) ends.push_back(n += static_cast<size_t>(nField + K));
    for (const auto& r : fixture.records) {
        for (size_t nField : {size_t(1), size_t(4), size_t(bWide ? 160 : 80), r.size()})
            ends.push_back(n += nField + K);
    }
    return ends;
}

TEST(WorldFiles, FileCutAnywhereFailsLeavesTheContainerEmptyAndBlocksWrites)
{
    for (int bWide = 0; bWide <= 1; ++bWide) {
        SCOPED_TRACE(bWide ? "wide" : "narrow");
        SLabFixture fixture("lab_cut", bWide);
        ASSERT_GT(fixture.Write(), 0);
        const std::string whole = ReadFileBytes(fixture.LabPath());
        std::vector<size_t> boundaries = FieldBoundaries(fixture, bWide);
        ASSERT_EQ(boundaries.back(), whole.size());

        // Every length short of the whole, read from memory.
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            // Every prefix, from 1 byte up to one short of the whole file, is read through
            // fmemopen, which serves the string as a FILE without touching the disk.
            std::string part = whole.substr(0, cut);
            FILE* pFile = fmemopen(&part[0], part.size(), "rb");
            ASSERT_NE(pFile, nullptr);
            CWorldContent read;
            // This chunk must be gone after the read. A failed read leaves the lab empty, with no
            // current chunk and writes blocked.
            read.AddChunk("left over");
            SHeader header;
            const int nResult = read.ReadFrom(pFile, header.bytes, sizeof(header.bytes), kScriptKey);
            std::fclose(pFile);
            ASSERT_EQ(nResult, 0) << "cut at " << cut;
            ASSERT_EQ(read.GetChunkCount(), 0) << "cut at " << cut;
            ASSERT_EQ(read.GetCurrent(), nullptr);
            ASSERT_EQ(read.IsWriteBlocked(), 1);
        }

        // At every field boundary (and at 0) through the file, with a write tried after.
        boundaries.back() = 0;
        for (size_t cut : boundaries) {
            const std::string part = whole.substr(0, cut);
            WriteFileBytes(fixture.LabPath(), part);
            CWorldContent read;
            read.SetDirectory(fixture.lab.GetDirectory());
            read.SetExtension(".cml");
            SHeader header;
            ASSERT_EQ(read.Read("lab", header.bytes, sizeof(header.bytes), kScriptKey), 0)
                << "cut at " << cut;
            ASSERT_EQ(read.GetChunkCount(), 0);
            // After the failed read, a write with a new chunk still returns 0, and the cut file on
            // disk stays exactly as it was.
            read.AddChunk("new")->AppendData("x", 1);
            ASSERT_EQ(read.Write("lab", header.bytes, sizeof(header.bytes), kScriptKey), 0);
            ASSERT_EQ(ReadFileBytes(fixture.LabPath()), part) << "nothing written at cut " << cut;
        }
    }
}

namespace {

// The level record, with the seal that CRecordSeal makes over its bytes appended at its end.
std::vector<uint8_t> SealedRecord(int bWide)
{
    std::vector<uint8_t> record = MakeRecord("level", "Kugel", bWide);
    const std::vector<uint8_t> seal = CRecordSeal::Make(record.data(), static_cast<int64_t>(record.size()));
    record.insert(record.end(), seal.begin(), seal.end());
    return record;
}

// A lab file of one experiment, as the game writes it, or (bOldSeal) as the
// game wrote it before the seal covered the name: every field by hand, the
// record with its own seal as it is.
std::string OneExperimentLab(const CScratchDir& dir, const char* pszName, int bPassed, int bWide, int bOldSeal)
{
    // The same sealed record goes into both forms; only the fields around it differ.
    const std::vector<uint8_t> record = SealedRecord(bWide);
    if (!bOldSeal) {
        CWorldContent lab;
        lab.SetDirectory((dir.Path().string() + "/").c_str());
        lab.SetExtension(".cml");
        lab.SetUnicode(bWide);
        AddExperiment(lab, pszName, record, bPassed);
        SHeader header;
        EXPECT_GT(lab.Write("one", header.bytes, sizeof(header.bytes), kScriptKey), 0);
        return ReadFileBytes(dir.File("one.cml"));
    }
    CScriptCipher cipher;
    const std::string path = dir.File("old.cml");
    FILE* pFile = std::fopen(path.c_str(), "wb");
    const uint8_t* pKey = reinterpret_cast<const uint8_t*>(kScriptKey);
    // Each call scrambles one field with the script key and writes it, so every field carries its
    // own K extra bytes, as the reader expects.
    auto Field = [&](const void* pData, int nLength) {
        cipher.WriteEnciphered(static_cast<const uint8_t*>(pData), nLength, pKey, K, pFile);
    };
    if (bWide) std::fwrite("\xFE\xFF", 1, 2, pFile);
    uint8_t aCount[4], aZero[4] = {}, aSize[4];
    PutU32LE(aCount, 1);
    PutU32LE(aSize, static_cast<uint32_t>(record.size()));
    char aLabName[80] = "old";
    SHeader header;
    uint8_t aName[160] = {};
    // Wide names take two bytes per character, with the character in the first byte of each pair
    // and the other left zero.
    for (int i = 0; pszName[i]; ++i) aName[bWide ? 2 * i : i] = static_cast<uint8_t>(pszName[i]);
    const uint8_t nPassed = static_cast<uint8_t>(bPassed);
    // Fields in the order the reader takes them: count, lab name, a zero value, the 64-byte
    // header, another zero value, then the experiment's passed mark, size, name and record.
    Field(aCount, 4);
    Field(aLabName, 80);
    Field(aZero, 4);
    Field(header.bytes, CWorldContent::kHeaderSize);
    Field(aZero, 4);
    Field(&nPassed, 1);
    Field(aSize, 4);
    Field(aName, bWide ? 160 : 80);
    Field(record.data(), static_cast<int>(record.size()));
    std::fclose(pFile);
    return ReadFileBytes(path);
}

} // namespace

// The seal of an experiment covers its name and its passed mark as stored:
// a name or mark from another file (each field passes its own key check, as
// one that was damaged may) leaves the record broken, so it is never played
// under a name or mark it was not saved with. Sound records come back with
// their own seal, so the level restores them; labs written before the seal
// covered the name read sound as before.
TEST(WorldFiles, TheSealCoversTheNameAndThePassedMark)
{
    for (int bWide : {0, 1}) {
        SCOPED_TRACE(bWide ? "wide" : "narrow");
        CScratchDir dir("seal_fields");
        const std::string good = OneExperimentLab(dir, "Kugelbahn", 0, bWide, 0);
        const std::string renamed = OneExperimentLab(dir, "Kugelbahx", 0, bWide, 0);
        const std::string passed = OneExperimentLab(dir, "Kugelbahn", 1, bWide, 0);
        // The passed mark's offset is the optional mark plus K for each of the five lab fields and
        // their plain sizes 4, 80, 4, 64 and 4, which is 256 narrow. The name field follows the
        // passed mark (K+1) and the size (K+4), at 301 narrow.
        const size_t nPassedAt = (bWide ? 2 : 0) + 5 * K + 4 + 80 + 4 + 64 + 4;
        const size_t nNameAt = nPassedAt + (K + 1) + (K + 4);
        const size_t nNameLength = K + (bWide ? 160 : 80);
        // Each splice copies one whole scrambled field from another file into the good one. The
        // reader's per-field checks still pass, so only the seal can notice.
        std::string otherName = good, otherMark = good;
        otherName.replace(nNameAt, nNameLength, renamed.substr(nNameAt, nNameLength));
        otherMark.replace(nPassedAt, K + 1, passed.substr(nPassedAt, K + 1));
        const struct {
            const char* pszCase;
            std::string bytes;
            CRecordSeal::EState eState;
            const char* pszName;
            int bPassed;
        } aCases[] = {
            {"as written", good, CRecordSeal::kSound, "Kugelbahn", 0},
            {"passed and written", passed, CRecordSeal::kSound, "Kugelbahn", 1},
            {"written before the name was sealed", OneExperimentLab(dir, "Kugelbahn", 1, bWide, 1),
             CRecordSeal::kSound, "Kugelbahn", 1},
            {"name of another file", otherName, CRecordSeal::kBroken, "Kugelbahx", 0},
            {"passed mark of another file", otherMark, CRecordSeal::kBroken, "Kugelbahn", 1},
        };
        for (const auto& c : aCases) {
            SCOPED_TRACE(c.pszCase);
            WriteFileBytes(dir.File("case.cml"), c.bytes);
            CWorldContent lab;
            lab.SetDirectory((dir.Path().string() + "/").c_str());
            lab.SetExtension(".cml");
            SHeader header;
            ASSERT_GT(lab.Read("case", header.bytes, sizeof(header.bytes), kScriptKey), 0);
            ASSERT_EQ(1, lab.GetChunkCount());
            const CWorldChunk* pChunk = lab.GetChunk(0);
            EXPECT_STREQ(c.pszName, pChunk->GetName());
            EXPECT_EQ(c.bPassed, pChunk->IsPassed());
            // The record alone decides the state. Files written as they are give sound, and a name
            // or mark swapped in from elsewhere gives broken.
            EXPECT_EQ(c.eState, CRecordSeal::Check(pChunk->GetData(), pChunk->GetSize()));
            if (c.eState == CRecordSeal::kSound) {
                EXPECT_EQ(SealedRecord(bWide), Payload(*pChunk));
            }
            // Saved again, the record is as it was: a broken one is never sealed anew.
            ASSERT_GT(lab.Write("again", header.bytes, sizeof(header.bytes), kScriptKey), 0);
            CWorldContent again;
            again.SetDirectory(lab.GetDirectory());
            again.SetExtension(".cml");
            ASSERT_GT(again.Read("again", header.bytes, sizeof(header.bytes), kScriptKey), 0);
            EXPECT_EQ(c.eState, CRecordSeal::Check(again.GetChunk(0)->GetData(), again.GetChunk(0)->GetSize()));
        }
    }
}

TEST(WorldFiles, GoodReadOrResetUnblocksWrites)
{
    SLabFixture fixture("lab_unblock", 0);
    ASSERT_GT(fixture.Write(), 0);
    CWorldContent read;
    read.SetDirectory(fixture.lab.GetDirectory());
    read.SetExtension(".cml");
    SHeader header;
    // A failed read, here of a missing file, blocks writes until a good read or a Reset clears the
    // block.
    EXPECT_EQ(read.Read("missing", header.bytes, sizeof(header.bytes), kScriptKey), 0);
    EXPECT_EQ(read.IsWriteBlocked(), 1);
    ASSERT_GT(read.Read("lab", header.bytes, sizeof(header.bytes), kScriptKey), 0);
    EXPECT_EQ(read.IsWriteBlocked(), 0);
    EXPECT_GT(read.Write("lab", header.bytes, sizeof(header.bytes), kScriptKey), 0);

    EXPECT_EQ(read.Read("missing", header.bytes, sizeof(header.bytes), kScriptKey), 0);
    read.Reset(); // a new lab on purpose
    // Reset also restores the name "0" and the score 0, after which the write into a new file
    // succeeds.
    EXPECT_STREQ(read.GetName(), "0");
    EXPECT_EQ(read.GetScore(), 0);
    EXPECT_GT(read.Write("fresh", header.bytes, sizeof(header.bytes), kScriptKey), 0);
}

TEST(WorldFiles, WrongKeyFailsTheCheck)
{
    SLabFixture fixture("lab_wrong_key", 0);
    ASSERT_GT(fixture.Write(), 0);
    CWorldContent read;
    read.SetDirectory(fixture.lab.GetDirectory());
    read.SetExtension(".cml");
    std::string other(kScriptKey);
    // Flipping the low bit of one key character is enough for the read to fail and leave no
    // chunks.
    other[5] ^= 1;
    SHeader header;
    EXPECT_EQ(read.Read("lab", header.bytes, sizeof(header.bytes), other.c_str()), 0);
    EXPECT_EQ(read.GetChunkCount(), 0);
    EXPECT_EQ(read.Read("lab", header.bytes, sizeof(header.bytes), "short"), 0) << "odd key length";
}

// Puts a file-size limit on the process for its lifetime: writes past it fail
// as they would on a full disk.
class CFileSizeLimit {
public:
    // SIGXFSZ is ignored first, because by default that signal ends the process when a write
    // passes the limit; ignored, the write fails with an error instead. Only the soft limit is
    // lowered.
    explicit CFileSizeLimit(rlim_t nBytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = nBytes;
        // Setting the limit can fail, and IsActive reports that so the test stops rather than
        // running without a limit.
        m_bActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Puts back the saved limit, then the previous signal handler.
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    bool IsActive() const { return m_bActive; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_bActive = false;
};

TEST(WorldFiles, FailedWriteLeavesTheOriginalByteForByte)
{
    SLabFixture fixture("lab_failed_write", 0);
    ASSERT_GT(fixture.Write(), 0);
    const std::string original = ReadFileBytes(fixture.LabPath());
    // More to write than before, so that a limit below the new size bites.
    AddExperiment(fixture.lab, "Bigger", MakeRecord(std::string(2000, 'q'), "more", 0), 0);
    const std::string tempPath = fixture.LabPath() + ".tmp";

    {
        SCOPED_TRACE("disk full while writing");
        int nResult = 0;
        {
            // The limit lives only for this block, so the reads that follow are not restricted.
            CFileSizeLimit limit(512);
            ASSERT_TRUE(limit.IsActive());
            nResult = fixture.Write();
        }
        EXPECT_EQ(nResult, 0);
        EXPECT_EQ(ReadFileBytes(fixture.LabPath()), original);
        // A failed write removes its temporary file and leaves the original byte for byte.
        EXPECT_FALSE(std::filesystem::exists(tempPath));
    }
    {
        SCOPED_TRACE("temporary file cannot be created");
        // A folder in the temporary file's place keeps the temporary file from being created.
        std::filesystem::create_directory(tempPath);
        EXPECT_EQ(fixture.Write(), 0);
        EXPECT_EQ(ReadFileBytes(fixture.LabPath()), original);
        std::filesystem::remove(tempPath);
    }
    {
        SCOPED_TRACE("read-only folder");
        std::filesystem::permissions(fixture.dir.Path(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const bool bEnforced = access(fixture.dir.Path().c_str(), W_OK) != 0; // root writes anyway
        const int nResult = fixture.Write();
        // Permissions are restored before the checks, so the folder stays writable for the cases
        // that follow and for its removal.
        std::filesystem::permissions(fixture.dir.Path(), std::filesystem::perms::owner_all);
        if (bEnforced) {
            EXPECT_EQ(nResult, 0);
            EXPECT_EQ(ReadFileBytes(fixture.LabPath()), original);
        }
    }
    {
        SCOPED_TRACE("missing folder");
        fixture.lab.SetDirectory((fixture.dir.Path().string() + "/no/such/folder/").c_str());
        EXPECT_EQ(fixture.Write(), 0);
    }
}

TEST(WorldFiles, RenameOverAFolderFailsCleanly)
{
    CScratchDir dir("lab_rename");
    // A folder named like the lab file makes the final rename fail. The folder survives and the
    // temporary file is removed.
    std::filesystem::create_directory(dir.File("lab.cml"));
    CWorldContent lab;
    lab.SetDirectory((dir.Path().string() + "/").c_str());
    lab.SetExtension(".cml");
    lab.AddChunk("a")->AppendData("a", 1);
    EXPECT_EQ(lab.Write("lab", nullptr, 0, kScriptKey), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("lab.cml")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("lab.cml.tmp")));
}

// Writes the fields of a lab file by hand (for records the writer refuses).
struct SHandLab {
    CScriptCipher cipher;
    std::string bytes;
    // Scrambles the plain bytes with the script key into a buffer K bytes longer and appends it,
    // asserting that the cipher filled it exactly.
    void Field(const void* pData, int nLength)
    {
        std::vector<uint8_t> out(static_cast<size_t>(nLength) + K);
        const int n = cipher.Transform(CScriptCipher::kScramble, static_cast<const uint8_t*>(pData), nLength,
                                       out.data(), reinterpret_cast<const uint8_t*>(kScriptKey), K);
        ASSERT_EQ(n, nLength + K);
        bytes.append(reinterpret_cast<const char*>(out.data()), out.size());
    }
    void U32(uint32_t n)
    {
        uint8_t a[4];
        PutU32LE(a, n);
        Field(a, 4);
    }
    // No header field follows, so these files are read with a null header. The fields are the
    // count, the lab name, a 4-byte 7, then the reserved value 0xDEADBEEF that GetReserved
    // returns.
    void Head(uint32_t nCount)
    {
        char name[80] = "hand made";
        U32(nCount);
        Field(name, 80);
        U32(7);
        U32(0xDEADBEEF);
    }
    // The declared size is written apart from the payload, so a test can make the two disagree.
    void Chunk(const char* pszName, uint32_t nSize, const std::string& payload)
    {
        const uint8_t passed = 1;
        Field(&passed, 1);
        U32(nSize);
        char name[80] = {};
        std::strncpy(name, pszName, 79);
        Field(name, 80);
        Field(payload.data(), static_cast<int>(payload.size()));
    }
};

TEST(WorldFiles, EmptyPayloadReadsBackButIsNeverWritten)
{
    CScratchDir dir("lab_empty_chunk");
    SHandLab hand;
    hand.Head(2);
    // A declared size of 0 with no payload bytes, which the reader accepts.
    hand.Chunk("empty", 0, "");
    hand.Chunk("full", 3, "abc");
    WriteFileBytes(dir.File("hand.cml"), hand.bytes);

    CWorldContent lab;
    lab.SetDirectory((dir.Path().string() + "/").c_str());
    lab.SetExtension(".cml");
    ASSERT_EQ(lab.Read("hand", nullptr, 0, kScriptKey), static_cast<int>(hand.bytes.size()));
    ASSERT_EQ(lab.GetChunkCount(), 2);
    EXPECT_EQ(lab.GetChunk(0)->GetSize(), 0);
    EXPECT_STREQ(lab.GetChunk(1)->GetName(), "full");
    EXPECT_EQ(lab.GetReserved(), 0xDEADBEEFu);

    // Written back without the empty experiment.
    ASSERT_GT(lab.Write("hand", nullptr, 0, kScriptKey), 0);
    CWorldContent again;
    again.SetDirectory(lab.GetDirectory());
    again.SetExtension(".cml");
    ASSERT_GT(again.Read("hand", nullptr, 0, kScriptKey), 0);
    ASSERT_EQ(again.GetChunkCount(), 1);
    EXPECT_STREQ(again.GetChunk(0)->GetName(), "full");
    EXPECT_EQ(again.GetReserved(), 0xDEADBEEFu) << "the reserved value is written back as read";
    // Exporting the empty experiment returns 0 and creates no file.
    EXPECT_EQ(lab.ExportChunk(dir.File("e.cme").c_str(), lab.GetChunk(0), nullptr, 0, kScriptKey), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("e.cme")));
}

TEST(WorldFiles, DamagedLengthsFailBeforeAllocating)
{
    struct SCase {
        const char* name;
        uint32_t nCount;
        uint32_t nSize;
        std::string payload;
    };
    // Each row makes one length disagree with the file: a payload far past the end, a size
    // negative as a signed 32-bit value, a size one above the three stored bytes, a count past the
    // end, and a count of two with one experiment present. Every read returns 0 with no chunks.
    const SCase cases[] = {
        {"payload size beyond the file", 1, 0x7FFFFFF0u, "abc"},
        {"negative payload size", 1, 0xFFFFFFF0u, "abc"},
        {"size larger than the payload", 1, 4, "abc"},
        {"count beyond the file", 0x40000000u, 3, "abc"},
        {"count above the chunks", 2, 3, "abc"},
    };
    CScratchDir dir("lab_damaged");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SHandLab hand;
        hand.Head(c.nCount);
        hand.Chunk("x", c.nSize, c.payload);
        WriteFileBytes(dir.File("bad.cml"), hand.bytes);
        CWorldContent lab;
        lab.SetDirectory((dir.Path().string() + "/").c_str());
        lab.SetExtension(".cml");
        EXPECT_EQ(lab.Read("bad", nullptr, 0, kScriptKey), 0);
        EXPECT_EQ(lab.GetChunkCount(), 0);
    }
}

// A declared payload above the cap is refused with a log line before anything
// is allocated, even when the file really holds that many bytes; one at the
// cap reads. A file above the lab size limit is refused before it is read.
TEST(WorldFiles, HugePayloadsAndFilesAreRefusedWithALogLine)
{
    CScratchDir dir("lab_huge");
    const std::string logPath = dir.File("lab.log");
    CLogFile log;
    ASSERT_EQ(1, log.Open(logPath.c_str()));
    CWorldContent lab;
    // The log is attached to the lab, and each case compares only what the log gained during its
    // own read.
    lab.SetLog(&log);
    lab.SetDirectory((dir.Path().string() + "/").c_str());
    lab.SetExtension(".cml");

    struct SCase {
        const char* pszName;
        uint32_t nDeclared;
        size_t nStoredBytes; // what follows the name field
    };
    // The cap is checked before the payload is read, so the bytes behind the
    // size need not even be a scrambled field.
    const SCase cases[] = {
        {"declared far beyond the cap and the file", 0x7FFFFFF0u, 3 + K},
        {"one past the cap, all there", CWorldChunk::kMaxPayloadSize + 1u,
         static_cast<size_t>(CWorldChunk::kMaxPayloadSize) + 1 + K},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        SHandLab hand;
        hand.Head(1);
        const uint8_t passed = 0;
        hand.Field(&passed, 1);
        hand.U32(c.nDeclared);
        char name[80] = "big";
        hand.Field(name, 80);
        hand.bytes.append(c.nStoredBytes, 'p');
        WriteFileBytes(dir.File("big.cml"), hand.bytes);
        const size_t nLogBefore = ReadFileBytes(logPath).size();
        EXPECT_EQ(0, lab.Read("big", nullptr, 0, kScriptKey));
        EXPECT_EQ(0, lab.GetChunkCount());
        // Two lines per refusal, each ended by CR LF: the declared size against the cap of
        // 16777216 bytes, then the path of the lab that could not be read.
        EXPECT_EQ("Experiment record declares " + std::to_string(c.nDeclared) +
                      " payload bytes, more than an experiment may have (16777216)\r\nLab '" +
                      dir.File("big.cml") + "' could not be read\r\n",
                  ReadFileBytes(logPath).substr(nLogBefore));
    }

    // A payload may grow to the cap and no further, so nothing is written
    // that could not be read back.
    CWorldChunk chunk;
    const std::vector<uint8_t> full(static_cast<size_t>(CWorldChunk::kMaxPayloadSize), 'f');
    // Appending up to the cap succeeds; one more byte fails, and the size stays at the cap.
    EXPECT_EQ(1, chunk.AppendData(full.data(), CWorldChunk::kMaxPayloadSize));
    EXPECT_EQ(0, chunk.AppendData("q", 1));
    EXPECT_EQ(CWorldChunk::kMaxPayloadSize, chunk.GetSize());

    // A sparse file one byte above the lab limit, read and imported.
    const std::string hugePath = dir.File("huge.cml");
    WriteFileBytes(hugePath, std::string("abc"));
    // truncate grows the 3-byte file to one byte above kMaxFileSize, so the size check sees it
    // without any content being written.
    ASSERT_EQ(0, truncate(hugePath.c_str(), static_cast<off_t>(CWorldContent::kMaxFileSize + 1)));
    const size_t nLogBefore = ReadFileBytes(logPath).size();
    EXPECT_EQ(0, lab.Read("huge", nullptr, 0, kScriptKey));
    CWorldChunk* pImported = nullptr;
    EXPECT_EQ(0, lab.ImportChunk(hugePath.c_str(), &pImported, nullptr, 0, kScriptKey, 0));
    EXPECT_EQ(nullptr, pImported);
    const std::string refused = "File of more than 268435456 bytes refused: no lab is that large\r\n";
    // Read and ImportChunk both refuse on size alone and log the same refusal, each followed by
    // its own lab or experiment line, while pImported stays null.
    EXPECT_EQ(refused + "Lab '" + hugePath + "' could not be read\r\n" + refused + "Experiment '" + hugePath +
                  "' could not be read\r\n",
              ReadFileBytes(logPath).substr(nLogBefore));
}

// A key of the script key's length under which the scrambled field of the
// given plain bytes begins with FE FF.
std::string FindKeyMakingFEFF(const std::vector<uint8_t>& plain)
{
    // Tries keys of K printable characters, 0x21 to 0x7E, each taken from the top byte of a linear
    // congruential state, until the first two scrambled bytes of plain are FE FF. After 4,000,000
    // tries it gives up and returns an empty string.
    CScriptCipher cipher;
    std::string key(K, 'a');
    std::vector<uint8_t> out(plain.size() + K);
    uint32_t state = 12345u;
    for (int n = 0; n < 4000000; ++n) {
        for (char& c : key) {
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(0x21 + (state >> 24) % 94);
        }
        cipher.Transform(CScriptCipher::kScramble, plain.data(), static_cast<int>(plain.size()), out.data(),
                         reinterpret_cast<const uint8_t*>(key.data()), K);
        if (out[0] == 0xFE && out[1] == 0xFF) return key;
    }
    return std::string();
}

TEST(WorldFiles, ScrambledFieldBeginningWithTheMarkIsReadNarrow)
{
    SLabFixture fixture("lab_mark_retry", 0);
    // The lab's first field is the chunk count, 3.
    const std::string key = FindKeyMakingFEFF({3, 0, 0, 0});
    ASSERT_FALSE(key.empty());
    ASSERT_GT(fixture.lab.Write("lab", fixture.header.bytes, 64, key.c_str()), 0);
    ASSERT_EQ(ReadFileBytes(fixture.LabPath()).compare(0, 2, "\xFE\xFF"), 0);
    CWorldContent read;
    read.SetDirectory(fixture.lab.GetDirectory());
    read.SetExtension(".cml");
    SHeader header;
    ASSERT_GT(read.Read("lab", header.bytes, 64, key.c_str()), 0);
    // The reader still ends up narrow with all three experiments, although the file begins with
    // the wide mark.
    EXPECT_EQ(read.IsUnicode(), 0);
    EXPECT_EQ(read.GetChunkCount(), 3);

    // An experiment file's first field is its header.
    const std::vector<uint8_t> headerBytes(fixture.header.bytes, fixture.header.bytes + 64);
    // The same search for the experiment file, whose scrambled header then begins with FE FF.
    const std::string expKey = FindKeyMakingFEFF(headerBytes);
    ASSERT_FALSE(expKey.empty());
    const std::string path = fixture.dir.File("exp.cme");
    ASSERT_GT(fixture.lab.ExportChunk(path.c_str(), fixture.lab.GetChunk(1), fixture.header.bytes, 64,
                                      expKey.c_str()),
              0);
    ASSERT_EQ(ReadFileBytes(path).compare(0, 2, "\xFE\xFF"), 0);
    CWorldContent target;
    CWorldChunk* pChunk = nullptr;
    ASSERT_GT(target.ImportChunk(path.c_str(), &pChunk, header.bytes, 64, expKey.c_str(), 1), 0);
    ASSERT_NE(pChunk, nullptr);
    // Imported narrow and unchanged despite the leading mark.
    EXPECT_EQ(pChunk->IsWideText(), 0);
    EXPECT_EQ(Payload(*pChunk), fixture.records[1]);
}

// A sound device that counts the refills of its streams.
class CCountingSoundDevice : public CSoundDeviceNull {
public:
    // Counts each refill and returns 1, the comma expression's last value.
    int UpdateStreams() override { return ++m_nRefills, 1; }
    int m_nRefills = 0;
};

// An application that only hands out its sound device.
class CSoundOnlyGame : public CBaseGame {
public:
    // Hands the given device to the base game; the destructor takes it back before the base is
    // torn down.
    explicit CSoundOnlyGame(CSoundDevice* pDevice) { SetSoundDevice(pDevice); }
    ~CSoundOnlyGame() override { SetSoundDevice(nullptr); } // not ours to delete
    // Both report success without creating anything, so the game holds only the device passed in.
    int CreateDevices() override { return 1; }
    int CreateViewport() override { return 1; }
};

TEST(WorldFiles, StreamsAreRefilledBeforeEachChunk)
{
    SLabFixture fixture("lab_refill", 0);
    CCountingSoundDevice device;
    CSoundOnlyGame game(&device);
    // With the game as owner, the lab's writes and reads reach the counting device.
    fixture.lab.SetOwner(&game);
    ASSERT_GT(fixture.Write(), 0);
    // One refill per experiment: three while writing the three-experiment lab, then three more
    // while reading it back, making 6 in all.
    EXPECT_EQ(device.m_nRefills, 3);
    CWorldContent read;
    read.SetOwner(&game);
    read.SetDirectory(fixture.lab.GetDirectory());
    read.SetExtension(".cml");
    SHeader header;
    ASSERT_GT(read.Read("lab", header.bytes, sizeof(header.bytes), kScriptKey), 0);
    EXPECT_EQ(device.m_nRefills, 6);
}

} // namespace
