// The lab container's operations, experiment import and export, the two text
// modes of a chunk, and lab names.
#include "LevelRecordFixture.h"
#include "core/GameKeys.h"
#include "simulation/CWorldChunk.h"
#include "game/CWorldContent.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::CScratchDir;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Length of the script key. Each scrambled field in a file is K bytes longer than its plain bytes,
// so the expected sizes below add K once per field.
constexpr int K = 20;

using gametest::MakeRecord;
using gametest::Payload;
using gametest::SHeader;

// Joins the chunk names in index order, with commas between them and none at the end. Three chunks
// read "a,b,c" and an empty lab gives an empty string, so the tests compare orders through it.
std::string Names(const CWorldContent& lab)
{
    std::string out;
    for (int i = 0; i < lab.GetChunkCount(); ++i)
        out += std::string(i ? "," : "") + lab.GetChunk(i)->GetName();
    return out;
}

// Adds a named chunk and appends the record as its payload. It returns the chunk so a test can
// later compare it, select it or export it.
CWorldChunk* Add(CWorldContent& lab, const char* pszName, const std::vector<uint8_t>& record)
{
    CWorldChunk* pChunk = lab.AddChunk(pszName);
    pChunk->AppendData(record.data(), static_cast<int>(record.size()));
    return pChunk;
}

TEST(WorldContainer, ChunkOperations)
{
    CWorldContent lab;
    CWorldChunk* a = lab.AddChunk("a");
    EXPECT_EQ(lab.GetCurrent(), a) << "a new chunk is current";
    CWorldChunk* b = lab.AddChunk("b");
    CWorldChunk* c = lab.AddChunk("c");
    EXPECT_EQ(lab.GetCurrent(), c);
    EXPECT_EQ(Names(lab), "a,b,c");
    EXPECT_EQ(lab.GetChunk(1), b);
    // Indices outside 0..count-1, on either side, give nullptr rather than a chunk.
    EXPECT_EQ(lab.GetChunk(3), nullptr);
    EXPECT_EQ(lab.GetChunk(-1), nullptr);
    EXPECT_EQ(lab.IndexOf(c), 2);
    // IndexOf gives -1 for a chunk the lab does not hold, here a null one.
    EXPECT_EQ(lab.IndexOf(nullptr), -1);
    EXPECT_EQ(lab.FindChunk("b"), b);
    // With b itself passed as the second argument, no b is found. The next line shows that names
    // compare case-sensitively.
    EXPECT_EQ(lab.FindChunk("b", b), nullptr);
    EXPECT_EQ(lab.FindChunk("B"), nullptr);

    struct SMove {
        CWorldChunk* chunk;
        int bDown;
        int nResult;
        const char* order;
    };
    // Each row acts on the order the previous row left. Moving a down turns a,b,c into b,a,c, and
    // moving c up then gives b,c,a. Moving a down again, now that it is last, still returns 1
    // while the order stays; a null chunk returns 0.
    const SMove moves[] = {
        {a, 0, 0, "a,b,c"},                                               // the first cannot move up
        {a, 1, 1, "b,a,c"},       {c, 0, 1, "b,c,a"}, {a, 1, 1, "b,c,a"}, // the last "moves" down: 1
        {nullptr, 1, 0, "b,c,a"},
    };
    for (const SMove& m : moves) {
        EXPECT_EQ(lab.MoveChunk(m.chunk, m.bDown), m.nResult);
        EXPECT_EQ(Names(lab), m.order);
    }

    // The last passed chunk is the passed one with the highest index. With b and c passed in the
    // order b,c,a it is c, and with all passed it is a, the chunk now at the end.
    EXPECT_EQ(lab.GetLastPassedChunk(), nullptr);
    b->SetPassed(1);
    c->SetPassed(1);
    EXPECT_EQ(lab.GetLastPassedChunk(), c);
    lab.SetAllPassed(0);
    EXPECT_EQ(lab.GetLastPassedChunk(), nullptr);
    lab.SetAllPassed(1);
    EXPECT_EQ(lab.GetLastPassedChunk(), a);

    lab.SetCurrent(b);
    EXPECT_EQ(lab.GetCurrent(), b);
    // A chunk built on the stack and never added to the lab. Setting it current clears the current
    // chunk instead of keeping b.
    CWorldChunk stranger;
    lab.SetCurrent(&stranger);
    EXPECT_EQ(lab.GetCurrent(), nullptr) << "only a chunk of the lab can be current";

    lab.SetScore(40);
    lab.SetName("x");
    // Reset empties the chunk list, puts the name back to "0" and the score to 0, whatever was set
    // before.
    lab.Reset();
    EXPECT_EQ(lab.GetChunkCount(), 0);
    EXPECT_STREQ(lab.GetName(), "0");
    EXPECT_EQ(lab.GetScore(), 0);
}

TEST(WorldContainer, DeletingOrReplacingTheCurrentChunkClearsIt)
{
    CWorldContent lab;
    CWorldChunk* a = lab.AddChunk("a");
    CWorldChunk* b = lab.AddChunk("b");
    lab.SetCurrent(a);
    // DeleteChunk returns 1 when the chunk was in the lab and 0 otherwise. The current chunk is
    // cleared only when it is the one deleted.
    EXPECT_EQ(lab.DeleteChunk(b), 1);
    EXPECT_EQ(lab.GetCurrent(), a) << "another chunk's deletion keeps the current one";
    EXPECT_EQ(lab.DeleteChunk(a), 1);
    EXPECT_EQ(lab.GetCurrent(), nullptr);
    EXPECT_EQ(lab.DeleteChunk(a), 0) << "no longer in the lab";
    EXPECT_EQ(lab.GetChunkCount(), 0);

    CWorldChunk* x = lab.AddChunk("x");
    CWorldChunk* y = lab.AddChunk("y");
    CWorldChunk* z = lab.AddChunk("z");
    lab.SetCurrent(y);
    // Replacing y by z, which is already in the lab, moves z into y's place and drops z's old
    // entry, so three chunks become x,z. Because y was current, the current chunk is cleared.
    EXPECT_EQ(lab.ReplaceChunk(y, z), 1);
    EXPECT_EQ(Names(lab), "x,z");
    EXPECT_EQ(lab.GetCurrent(), nullptr);
    EXPECT_EQ(lab.ReplaceChunk(x, x), 0) << "a chunk never replaces itself";
    EXPECT_EQ(lab.ReplaceChunk(nullptr, x), 0);
    // A chunk from outside is adopted in the old one's place.
    CWorldChunk* pOutside = new CWorldChunk();
    pOutside->SetName("outside");
    // The outside chunk keeps its own name and takes x's place at index 0.
    EXPECT_EQ(lab.ReplaceChunk(x, pOutside), 1);
    EXPECT_EQ(Names(lab), "outside,z");
}

TEST(WorldContainer, NamesAreBoundedAndCompareExactly)
{
    CWorldContent lab;
    // A 200-character name is cut to 79 characters, which with a terminator fills an 80-byte name
    // field. The lab name is cut the same way.
    const std::string longName(200, 'n');
    CWorldChunk* pChunk = lab.AddChunk(longName.c_str());
    EXPECT_EQ(std::strlen(pChunk->GetName()), 79u);
    lab.SetName(longName.c_str());
    EXPECT_EQ(std::strlen(lab.GetName()), 79u);
    // FindChunk compares the whole given name with the stored 79 characters. The full
    // 200-character name therefore finds nothing, and only its 79-character prefix matches.
    EXPECT_EQ(lab.FindChunk(longName.c_str()), nullptr);
    EXPECT_EQ(lab.FindChunk(longName.substr(0, 79).c_str()), pChunk);
}

TEST(WorldContainer, ExperimentRoundTripNarrowAndWide)
{
    // Runs once with narrow and once with wide descriptions. Each pass gets its own scratch folder
    // and labs.
    for (int bWide = 0; bWide <= 1; ++bWide) {
        SCOPED_TRACE(bWide ? "wide" : "narrow");
        CScratchDir dir("experiment_round_trip");
        CWorldContent lab;
        lab.SetUnicode(bWide);
        const std::vector<uint8_t> record = MakeRecord("stream", "Ein Versuch mit \xE4", bWide);
        CWorldChunk* pChunk = Add(lab, "Versuch", record);
        pChunk->SetPassed(1);
        EXPECT_EQ(pChunk->IsWideText(), bWide);
        const std::string path = dir.File("versuch.cme");
        SHeader header;
        // Expected size: 2 for the FE FF mark in wide mode, the 64-byte header plus K, then the
        // passed mark (1), size (4), name (80) and payload, each plus K. With K=20 a narrow export
        // is 249 bytes plus the record and a wide one 251; the name field stays 80 bytes in both
        // modes.
        const int64_t nExpected =
            (bWide ? 2 : 0) + (64 + K) + (4 * K + 1 + 4 + 80) + static_cast<int64_t>(record.size());
        ASSERT_EQ(lab.ExportChunk(path.c_str(), pChunk, header.bytes, 64, kScriptKey), nExpected);
        EXPECT_EQ(static_cast<int64_t>(ReadFileBytes(path).size()), nExpected);
        EXPECT_EQ(pChunk->IsWideText(), bWide) << "exporting never changes the description mode";
        EXPECT_EQ(Payload(*pChunk), record);

        // Into a lab of the same mode: the same bytes, the mode from the mark.
        CWorldContent same;
        same.SetUnicode(bWide);
        CWorldChunk* pImported = nullptr;
        // The buffer starts with an empty tag, so the later memcmp shows that the import copied
        // the stored header into it.
        SHeader readHeader("");
        // With replace set (last argument 1), the import returns the file's byte count, hands back
        // the new chunk and makes it current.
        ASSERT_EQ(same.ImportChunk(path.c_str(), &pImported, readHeader.bytes, 64, kScriptKey, 1), nExpected);
        ASSERT_NE(pImported, nullptr);
        EXPECT_EQ(same.GetCurrent(), pImported);
        EXPECT_STREQ(pImported->GetName(), "Versuch");
        EXPECT_EQ(pImported->IsPassed(), 1);
        EXPECT_EQ(pImported->IsWideText(), bWide);
        EXPECT_EQ(Payload(*pImported), record);
        EXPECT_EQ(std::memcmp(readHeader.bytes, header.bytes, 64), 0);

        // Into a lab of the other mode: the description takes the lab's mode.
        CWorldContent other;
        other.SetUnicode(!bWide);
        // Only the description changes. The payload becomes the record MakeRecord builds for the
        // other mode from the same strings.
        ASSERT_GT(other.ImportChunk(path.c_str(), &pImported, readHeader.bytes, 64, kScriptKey, 1), 0);
        EXPECT_EQ(pImported->IsWideText(), !bWide);
        EXPECT_EQ(Payload(*pImported), MakeRecord("stream", "Ein Versuch mit \xE4", !bWide));
    }
}

TEST(WorldContainer, WideLabExportsAndReimportsWithoutLosingItsDescriptions)
{
    CScratchDir dir("experiment_wide_lab");
    CWorldContent lab;
    lab.SetDirectory((dir.Path().string() + "/").c_str());
    lab.SetExtension(".cml");
    lab.SetUnicode(1);
    const std::vector<uint8_t> record = MakeRecord("s", "wide text", 1);
    CWorldChunk* pChunk = Add(lab, "W", record);
    SHeader header;
    // Writing a wide lab marks the chunk's name wide. The export that follows writes it narrow,
    // while the description keeps its mode.
    ASSERT_GT(lab.Write("wide", header.bytes, 64, kScriptKey), 0);
    EXPECT_EQ(pChunk->IsWideName(), 1);
    ASSERT_GT(lab.ExportChunk(dir.File("w.cme").c_str(), pChunk, header.bytes, 64, kScriptKey), 0);
    EXPECT_EQ(pChunk->IsWideName(), 0) << "the name mode follows the last write";
    EXPECT_EQ(pChunk->IsWideText(), 1) << "the description mode does not";
    // Re-imported over itself, then the lab written and read again.
    CWorldChunk* pImported = nullptr;
    // Importing with replace into a lab that already holds "W" swaps the chunk in place. The count
    // stays 1 before the lab is written and read back.
    ASSERT_GT(lab.ImportChunk(dir.File("w.cme").c_str(), &pImported, header.bytes, 64, kScriptKey, 1), 0);
    EXPECT_EQ(lab.GetChunkCount(), 1);
    ASSERT_GT(lab.Write("wide", header.bytes, 64, kScriptKey), 0);
    CWorldContent read;
    read.SetDirectory(lab.GetDirectory());
    read.SetExtension(".cml");
    ASSERT_GT(read.Read("wide", header.bytes, 64, kScriptKey), 0);
    ASSERT_EQ(read.GetChunkCount(), 1);
    EXPECT_EQ(read.GetChunk(0)->IsWideText(), 1);
    EXPECT_EQ(Payload(*read.GetChunk(0)), record);
}

TEST(WorldContainer, ImportReplacesInPlaceOrAppends)
{
    CScratchDir dir("experiment_import");
    CWorldContent source;
    SHeader header;
    Add(source, "b", MakeRecord("new b", "", 0));
    Add(source, "d", MakeRecord("new d", "", 0));
    ASSERT_GT(source.ExportChunk(dir.File("b.cme").c_str(), source.GetChunk(0), header.bytes, 64, kScriptKey),
              0);
    ASSERT_GT(source.ExportChunk(dir.File("d.cme").c_str(), source.GetChunk(1), header.bytes, 64, kScriptKey),
              0);

    CWorldContent lab;
    Add(lab, "a", MakeRecord("a", "", 0));
    CWorldChunk* pOldB = Add(lab, "b", MakeRecord("old b", "", 0));
    Add(lab, "c", MakeRecord("c", "", 0));
    lab.SetCurrent(pOldB);
    CWorldChunk* pChunk = nullptr;
    // The imported b replaces the old b at index 1 rather than being appended. Because the old b
    // was current, the new one becomes current.
    ASSERT_GT(lab.ImportChunk(dir.File("b.cme").c_str(), &pChunk, header.bytes, 64, kScriptKey, 1), 0);
    EXPECT_EQ(Names(lab), "a,b,c");
    EXPECT_EQ(lab.GetChunk(1), pChunk);
    EXPECT_EQ(Payload(*pChunk), MakeRecord("new b", "", 0));
    EXPECT_EQ(lab.GetCurrent(), pChunk);

    ASSERT_GT(lab.ImportChunk(dir.File("d.cme").c_str(), &pChunk, header.bytes, 64, kScriptKey, 1), 0);
    EXPECT_EQ(Names(lab), "a,b,c,d");
    // With replace off (last argument 0), the same name is added at the end as a fifth chunk.
    ASSERT_GT(lab.ImportChunk(dir.File("b.cme").c_str(), &pChunk, header.bytes, 64, kScriptKey, 0), 0);
    EXPECT_EQ(Names(lab), "a,b,c,d,b") << "without replace the same name is appended";
}

TEST(WorldContainer, RefusedOrFailedImportLeavesTheLabAsItWas)
{
    CScratchDir dir("experiment_refused");
    CWorldContent source;
    Add(source, "b", MakeRecord("new b", "", 0));
    // Exported under a tag that the experiment check refuses, so the -1 result below can be seen.
    SHeader oldTag("0.02rk");
    ASSERT_GT(
        source.ExportChunk(dir.File("rk.cme").c_str(), source.GetChunk(0), oldTag.bytes, 64, kScriptKey), 0);
    SHeader good;
    ASSERT_GT(
        source.ExportChunk(dir.File("good.cme").c_str(), source.GetChunk(0), good.bytes, 64, kScriptKey), 0);
    const std::string whole = ReadFileBytes(dir.File("good.cme"));
    // The good file less its last byte, to test reading a cut file.
    WriteFileBytes(dir.File("cut.cme"), whole.substr(0, whole.size() - 1));

    CWorldContent lab;
    Add(lab, "a", MakeRecord("a", "", 0));
    CWorldChunk* pOldB = Add(lab, "b", MakeRecord("old b", "", 0));
    lab.SetCurrent(pOldB);
    CWorldChunk* pChunk = nullptr;
    SHeader readHeader("");
    // A refused tag gives -1, unlike the 0 of a cut or missing file, and the stored header is
    // still copied out.
    EXPECT_EQ(lab.ImportChunk(dir.File("rk.cme").c_str(), &pChunk, readHeader.bytes, 64, kScriptKey, 1), -1);
    EXPECT_STREQ(readHeader.bytes + CWorldContent::kTagOffset, "0.02rk")
        << "the caller can show the stored tag";
    EXPECT_EQ(lab.ImportChunk(dir.File("cut.cme").c_str(), &pChunk, readHeader.bytes, 64, kScriptKey, 1), 0);
    EXPECT_EQ(lab.ImportChunk(dir.File("missing.cme").c_str(), &pChunk, readHeader.bytes, 64, kScriptKey, 1),
              0);
    // None of the three failed imports sets pChunk, adds or replaces a chunk, or changes the
    // current one.
    EXPECT_EQ(pChunk, nullptr);
    EXPECT_EQ(Names(lab), "a,b");
    EXPECT_EQ(lab.GetChunk(1), pOldB);
    EXPECT_EQ(Payload(*pOldB), MakeRecord("old b", "", 0));
    EXPECT_EQ(lab.GetCurrent(), pOldB);
}

TEST(WorldContainer, ConvertingTheDescriptionOfALevelRecord)
{
    CWorldChunk chunk;
    const std::vector<uint8_t> narrow = MakeRecord("code stream", "K\xE4se", 0);
    chunk.AppendData(narrow.data(), static_cast<int>(narrow.size()));
    // ConvertWideText returns 1 when the payload is a level record and rebuilds it in the asked
    // mode. Converting back restores the narrow bytes exactly.
    ASSERT_EQ(chunk.ConvertWideText(1), 1);
    EXPECT_EQ(Payload(chunk), MakeRecord("code stream", "K\xE4se", 1));
    EXPECT_EQ(chunk.IsWideText(), 1);
    ASSERT_EQ(chunk.ConvertWideText(0), 1);
    EXPECT_EQ(Payload(chunk), narrow);

    // Not a level record: nothing changes.
    CWorldChunk odd;
    // A seven-byte payload not built by MakeRecord. Conversion returns 0 and leaves its size and
    // mode untouched.
    odd.AppendData("\x50\0\0\0abc", 7);
    EXPECT_EQ(odd.ConvertWideText(1), 0);
    EXPECT_EQ(odd.IsWideText(), 0);
    EXPECT_EQ(odd.GetSize(), 7);
}

TEST(WorldContainer, LabNamesLoseOnlyTheirExtension)
{
    struct SCase {
        const char* file;
        const char* name;
    };
    // Only the last extension and any folders are removed. my.lab.v2.cml keeps its inner dots, a
    // name without a dot stays as it is, and a bare ".cml" is kept whole rather than becoming
    // empty.
    const SCase cases[] = {
        {"morv.cml", "morv"},
        {"Mein Labor.cml", "Mein Labor"},
        {"my.lab.v2.cml", "my.lab.v2"},
        {"data/labs/a.b.cml", "a.b"},
        {"noext", "noext"},
        {".cml", ".cml"},
    };
    for (const SCase& c : cases) EXPECT_EQ(CWorldContent::GetLabNameOfFile(c.file), c.name) << c.file;

    CScratchDir dir("lab_list");
    // Only regular files ending exactly in the extension count. notes.txt, c.cml.tmp and the
    // folder named folder.cml are left out, giving 2.
    for (const char* file : {"b.lab.cml", "a.cml", "notes.txt", "c.cml.tmp"})
        WriteFileBytes(dir.File(file), "x");
    std::filesystem::create_directory(dir.File("folder.cml"));
    CWorldContent lab;
    lab.SetDirectory((dir.Path().string() + "/").c_str());
    lab.SetExtension(".cml");
    std::vector<std::string> names;
    EXPECT_EQ(lab.ListLabs(&names), 2);
    // The names come back with a before b.lab, although b.lab.cml was written first.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b.lab"}));
}

} // namespace
