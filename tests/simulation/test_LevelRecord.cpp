// The level record: what Store writes, what Restore rebuilds, and what a
// damaged record does (nothing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/CLZW.h"
#include "simulation/CFuse.h"
#include "simulation/CRecordSeal.h"
#include "simulation/LevelRecordParts.h"
#include "simulation/LevelTestWorld.h"
#include "simulation/ShippedWorldTest.h"
#include "support/TestPaths.h"

using namespace leveltest;

namespace {

class LevelRecordTest : public ::testing::Test {
protected:
    LevelRecordTest() : m_dir("level_record"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }
    M3DOMNode* Elements() { return m_world.Elements(); }

    // Two parts joined by a player-made rope, a ball with values of its own,
    // two bar entries and a description.
    void BuildLevel()
    {
        M3DOMNode* pLeft = m_world.Place("tmo_part", -1.0f, 0.0f);
        M3DOMNode* pRight = m_world.Place("tmo_part", 1.0f, 0.5f);
        m_world.Connections().Connect(Tag(pLeft, "Rope_a"), Tag(pRight, "Rope_a"), "rope", 1);
        Level()->ChangeLinkCount(2);
        M3DOMNode* pBall = m_world.Place("tmo_ball", 0.25f, -2.0f);
        pBall->m_vRot = CVector3(0.0f, 0.0f, 1.5f);
        pBall->m_nCount = 3;
        pBall->m_fValF = 2.0f;
        pBall->m_nValB = 129;
        pBall->m_nFixed = 1;
        pBall->m_nUnlocked = 1;
        pBall->m_fVelocity = 7.0f; // not stored: comes back from the template
        m_world.AddToBar("tmo_ball", 2);
        m_world.AddToBar("tmo_part", 3);
        Level()->SetDescription("Baue eine Br\xfc"
                                "cke.");
        Level()->SetTimeValue(250);
        Level()->SetGravityMode(1);
        // As the game keeps it: a restore arranges the bar again.
        Level()->ArrangeLevelBar();
        m_world.Scene()->Refresh();
    }

    std::vector<uint8_t> StoreBytes(int bWide = 0)
    {
        CWorldChunk chunk(nullptr, bWide);
        EXPECT_GT(Level()->Store(&chunk), 0);
        return Bytes(chunk);
    }

    static std::vector<uint8_t> Bytes(const CWorldChunk& chunk)
    {
        return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.GetSize());
    }

    int RestoreBytes(const std::vector<uint8_t>& bytes, int bWide = 0)
    {
        CWorldChunk chunk(nullptr, bWide);
        chunk.AppendData(bytes.data(), static_cast<int>(bytes.size()));
        return Level()->Restore(&chunk);
    }

    testsupport::CScratchDir m_dir;
    CLevelWorld m_world;
};

// --- Round trips -----------------------------------------------------------------------

TEST_F(LevelRecordTest, RopeGivesTwoLinkRecordsAndOneConnection)
{
    BuildLevel();
    const std::vector<uint8_t> bytes = StoreBytes();
    SRecordParts parts;
    ASSERT_TRUE(SplitRecord(bytes, 0, &parts));
    ASSERT_EQ(2u, parts.links.size());
    // One record from each side, both player-made.
    EXPECT_EQ(parts.links[0].nObject, parts.links[1].nOtherObject);
    EXPECT_EQ(parts.links[0].nTag, parts.links[1].nOtherTag);
    EXPECT_EQ(1.0f, parts.links[0].fFlag);
    EXPECT_EQ(1.0f, parts.links[1].fFlag);

    ASSERT_GT(RestoreBytes(bytes), 0);
    ASSERT_EQ(1, m_world.Connections().GetCount());
    const CFakeConnections::SConnection* pRope = m_world.Connections().Get(0);
    EXPECT_EQ("rope", pRope->shader);
    EXPECT_EQ(1, pRope->bPlayerMade);
    M3DOMNode* pLeft = Elements()->GetChild(0);
    M3DOMNode* pRight = Elements()->GetChild(1);
    EXPECT_EQ(Tag(pRight, "Rope_a"), Tag(pLeft, "Rope_a")->pLinked);
    EXPECT_EQ(pRope, Tag(pLeft, "Rope_a")->pConnection);
    EXPECT_EQ(pRope, Tag(pRight, "Rope_a")->pConnection);
    EXPECT_EQ(2, Level()->GetLinkCount());
    // The connections settled: updated twice and stepped 100 times.
    EXPECT_EQ(2, m_world.Connections().m_nUpdates);
    EXPECT_EQ(CTIMLevel::kSettleSteps, m_world.Connections().m_nSteps);
    // Stored again, the same record comes out.
    EXPECT_EQ(bytes, StoreBytes());
}

TEST_F(LevelRecordTest, ElementValuesSurviveStoreAndRestore)
{
    BuildLevel();
    const std::vector<uint8_t> bytes = StoreBytes();
    M3DOMNode* pOldBall = Elements()->GetChild(2);
    ASSERT_GT(RestoreBytes(bytes), 0);
    ASSERT_EQ(3, Elements()->GetChildCount());
    EXPECT_EQ(nullptr, Elements()->FindChildLinkedTo(pOldBall)); // the old level is gone

    M3DOMNode* pBall = Elements()->GetChild(2);
    EXPECT_STREQ("tmo_ball", pBall->GetName());
    EXPECT_EQ(13, pBall->m_nID); // from the template
    EXPECT_FLOAT_EQ(0.25f, pBall->m_vPos.x);
    EXPECT_FLOAT_EQ(-2.0f, pBall->m_vPos.y);
    EXPECT_FLOAT_EQ(1.5f, pBall->m_vRot.z);
    EXPECT_EQ(3, pBall->m_nCount);
    EXPECT_FLOAT_EQ(2.0f, pBall->m_fValF);
    EXPECT_EQ(129, pBall->m_nValB);
    EXPECT_EQ(1, pBall->m_nFixed);
    EXPECT_EQ(1, pBall->m_nUnlocked);
    EXPECT_FLOAT_EQ(2.5f, pBall->m_fVelocity);
    EXPECT_FLOAT_EQ(0.5f, Elements()->GetChild(1)->m_vPos.y);

    EXPECT_STREQ("Baue eine Br\xfc"
                 "cke.",
                 Level()->GetDescription().GetText());
    EXPECT_EQ(250u, Level()->GetTimeValue());
    EXPECT_EQ(250.0, Level()->GetTimeCounter());
    EXPECT_EQ(250, Level()->GetTimeCopy());
    EXPECT_EQ(1u, Level()->GetGravityMode());
    // The bar sits at (4, 2.2) relative to the level.
    EXPECT_EQ(2, m_world.Bar()->GetChildCount());
    EXPECT_EQ(1, m_world.Bar()->m_bRelativePosition);
    EXPECT_FLOAT_EQ(4.0f, m_world.Bar()->m_vPosRel.x);
    EXPECT_FLOAT_EQ(2.2f, m_world.Bar()->m_vPosRel.y);
    // The game was told: frame time skipped, sounds stopped, references dropped.
    EXPECT_EQ(1, m_world.Host().m_nFrameTimeSkips);
    EXPECT_EQ(1, m_world.Host().m_nSoundStops);
    EXPECT_EQ(1, m_world.Host().m_nReferenceResets);
}

TEST_F(LevelRecordTest, PartsBonusAndPlacedPartsComeFromTheRestoredBar)
{
    m_world.Place("tmo_ball", 0.0f, 0.0f);
    m_world.Place("tmo_arrow", 1.0f, 0.0f); // arrows are no parts
    m_world.AddToBar("tmo_ball", 2);
    m_world.AddToBar("tmo_part", 3);
    ASSERT_GT(RestoreBytes(StoreBytes()), 0);
    EXPECT_EQ(250, Level()->GetPartsBonus());
    EXPECT_EQ(1 + 2 + 3, m_world.Host().m_nPlacedParts);
}

TEST_F(LevelRecordTest, TargetsAndPlugsAreStoredAsIndices)
{
    M3DOMNode* pSource = m_world.Place("tmo_part", 0.0f, 0.0f);
    M3DOMNode* pBattery = m_world.Place("tmo_part", 2.0f, 0.0f);
    M3DOMNode* pPlug = m_world.Place("tmo_power_plug", 2.0f, -1.0f);
    pSource->m_pLinkedNode = pBattery;
    m_world.Connections().Connect(Tag(pSource, "Power_a"), Tag(pBattery, "Power_a"), "power_cable", 0);
    Tag(pBattery, "Power_a")->pAttached = pPlug;
    ASSERT_GT(RestoreBytes(StoreBytes()), 0);

    EXPECT_EQ(1, Elements()->GetChild(0)->m_nConnectedTo);
    EXPECT_EQ(Elements()->GetChild(1), Elements()->GetChild(0)->m_pLinkedNode);
    EXPECT_EQ(-1, Elements()->GetChild(1)->m_nConnectedTo);
    // The plug recorded the index of its power tag among the placed ones.
    EXPECT_EQ(Elements()->GetChild(2), Tag(Elements()->GetChild(1), "Power_a")->pAttached);
    EXPECT_FLOAT_EQ(1.0f, Elements()->GetChild(2)->m_fValF);
    EXPECT_EQ("power_cable", m_world.Connections().Get(0)->shader);
}

// A detonator carries a plug of its own that sits on no cable. Beside a
// battery-bulb cable it must neither take the cable's tag on a restore nor be
// what cutting that cable deletes, however often the level is stored.
TEST_F(LevelRecordTest, ADetonatorsOwnPlugKeepsOffACableThroughRestoresAndCutting)
{
    M3DOMNode* pBattery = m_world.Place("tmo_part", 0.0f, 0.0f);
    M3DOMNode* pBulb = m_world.Place("tmo_part", 2.0f, 0.0f);
    M3DOMNode* pDetonator = m_world.Place("tmo_part", 4.0f, 0.0f);
    m_world.Place("tmo_power_plug", 4.0f, -0.5f, pDetonator);
    m_world.Connections().Connect(Tag(pBattery, "Power_a"), Tag(pBulb, "Power_a"), "power_cable", 1);
    Level()->ChangeLinkCount(2);
    Tag(pBattery, "Power_a")->pAttached = m_world.Place("tmo_power_plug", 0.0f, -0.5f, pBattery);
    Tag(pBulb, "Power_a")->pAttached = m_world.Place("tmo_power_plug", 2.0f, -0.5f, pBulb);

    // Every load, run start and run stop is a store and a restore.
    for (int nRound = 0; nRound < 3; ++nRound) ASSERT_GT(RestoreBytes(StoreBytes()), 0) << nRound;
    M3DOMNode* pRestoredBattery = Elements()->GetChild(0);
    M3DOMNode* pRestoredBulb = Elements()->GetChild(1);
    M3DOMNode* pRestoredDetonator = Elements()->GetChild(2);
    M3DOMNode* pOwnPlug = pRestoredDetonator->FindByName(CTIMLevel::kPlugName);
    ASSERT_NE(nullptr, pOwnPlug);
    EXPECT_EQ(pRestoredBattery->FindByName(CTIMLevel::kPlugName), Tag(pRestoredBattery, "Power_a")->pAttached);
    EXPECT_EQ(pRestoredBulb->FindByName(CTIMLevel::kPlugName), Tag(pRestoredBulb, "Power_a")->pAttached);
    EXPECT_EQ(nullptr, Tag(pRestoredDetonator, "Power_a")->pAttached);

    Level()->CutConnection(Tag(pRestoredBattery, "Power_a"));
    EXPECT_EQ(pOwnPlug, pRestoredDetonator->FindByName(CTIMLevel::kPlugName));
    EXPECT_EQ(nullptr, pRestoredBattery->FindByName(CTIMLevel::kPlugName));
    EXPECT_EQ(nullptr, pRestoredBulb->FindByName(CTIMLevel::kPlugName));
}

// Records written before plugs on no cable were marked give such a plug the
// index 0: it names the first power tag, which belongs to another part.
TEST_F(LevelRecordTest, AnOldRecordsUnmarkedDetonatorPlugStaysOffTheCable)
{
    M3DOMNode* pBattery = m_world.Place("tmo_part", 0.0f, 0.0f);
    M3DOMNode* pBulb = m_world.Place("tmo_part", 2.0f, 0.0f);
    M3DOMNode* pDetonator = m_world.Place("tmo_part", 4.0f, 0.0f);
    m_world.Place("tmo_power_plug", 4.0f, -0.5f, pDetonator);
    m_world.Connections().Connect(Tag(pBattery, "Power_a"), Tag(pBulb, "Power_a"), "power_cable", 1);
    Tag(pBattery, "Power_a")->pAttached = m_world.Place("tmo_power_plug", 0.0f, -0.5f, pBattery);
    SRecordParts parts;
    ASSERT_TRUE(SplitRecord(StoreBytes(), 0, &parts));
    std::string text = ExpandStream(parts.stream);
    const std::string unplugged = "VALF -1.000000";
    const size_t nAt = text.find(unplugged);
    ASSERT_NE(std::string::npos, nAt) << text;
    text.replace(nAt, unplugged.size(), "VALF 0.000000");
    parts.stream = CompressText(text);
    ASSERT_GT(RestoreBytes(JoinRecord(parts, 0)), 0);
    M3DOMNode* pRestoredBattery = Elements()->GetChild(0);
    EXPECT_EQ(pRestoredBattery->FindByName(CTIMLevel::kPlugName), Tag(pRestoredBattery, "Power_a")->pAttached);
}

TEST_F(LevelRecordTest, RestoreBuildsFusesAndResetsDirectionDrives)
{
    M3DOMNode* pFuse = m_world.Place("tmo_fuze", 0.0f, 0.0f);
    const CVector3 aPoints[3] = {CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(1, 2, 0)};
    for (const CVector3& v : aPoints) m_world.Place("tmo_fuze_point", v.x, v.y, pFuse);
    m_world.Place("tmo_zeppelin", 3.0f, 0.0f);
    ASSERT_GT(RestoreBytes(StoreBytes()), 0);

    M3DOMNode* pRestored = Elements()->GetChild(0);
    CFuse* pCord = Level()->GetFuse(pRestored);
    ASSERT_NE(nullptr, pCord);
    EXPECT_EQ(pRestored, pCord->GetElement());
    CSpline& spline = pCord->GetSpline();
    ASSERT_EQ(3, spline.GetCount());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(aPoints[i], spline.GetPoint(i).vPosition);
    // Only the inner point gets tangents: the difference of its neighbours
    // times the one tangent scale the game also draws the cord with.
    const CVector3 vTangent = (aPoints[2] - aPoints[0]) * CFuse::kTangentScale;
    EXPECT_EQ(CVector3(), spline.GetPoint(0).vTangentOut);
    EXPECT_EQ(vTangent, spline.GetPoint(1).vTangentIn);
    EXPECT_EQ(vTangent, spline.GetPoint(1).vTangentOut);
    EXPECT_EQ(CVector3(), spline.GetPoint(2).vTangentIn);

    EXPECT_FLOAT_EQ(0.0f, Elements()->GetChild(1)->GetChild(0)->m_vRot.x);
}

// --- Golden bytes -------------------------------------------------------------------------

// The text of an empty level (the bar in its place), as the scene writer lays it out.
const char kEmptyLevelText[] = "level\r\n{\r\n\tlevel_elements\r\n\t{\r\n\t}\r\n\tlevel_bar\r\n\t{"
                               "\r\n\t\tPOSREL 4, 2.20000, 0\r\n\t}\r\n}\r\n";

// Its code stream: 12-bit codes, most significant bit first ("l" 0x06C, "e"
// 0x065, ...), ending with 4095 and the 0 that pushes it out.
const uint8_t kEmptyLevelStream[] = {
    0x06, 0xc0, 0x65, 0x07, 0x60, 0x65, 0x06, 0xc0, 0x0d, 0x00, 0xa0, 0x7b, 0x10, 0x50, 0x09, 0x10,
    0x01, 0x02, 0x06, 0xc0, 0x5f, 0x10, 0x30, 0x65, 0x06, 0xd0, 0x65, 0x06, 0xe0, 0x74, 0x07, 0x31,
    0x08, 0x10, 0x70, 0x0a, 0x00, 0x90, 0x7d, 0x10, 0x81, 0x0a, 0x10, 0x30, 0x5f, 0x06, 0x20, 0x61,
    0x07, 0x21, 0x15, 0x10, 0x80, 0x09, 0x05, 0x00, 0x4f, 0x05, 0x30, 0x52, 0x04, 0x50, 0x4c, 0x02,
    0x00, 0x34, 0x02, 0xc0, 0x20, 0x03, 0x20, 0x2e, 0x03, 0x20, 0x30, 0x13, 0x10, 0x30, 0x12, 0xc0,
    0x30, 0x10, 0x81, 0x19, 0x00, 0xa1, 0x37, 0x00, 0x0f, 0xff, 0x00};

TEST_F(LevelRecordTest, TinyRecordHasTheStoredLayoutNarrowAndWide)
{
    Level()->SetDescription("abc");
    // The stream is the text with its zero, as the codec writes it.
    uint8_t* pExpanded = nullptr;
    CLZW lzw;
    ASSERT_EQ(static_cast<int>(sizeof(kEmptyLevelText)),
              lzw.Expand(&pExpanded, kEmptyLevelStream, sizeof(kEmptyLevelStream)));
    EXPECT_EQ(0, std::memcmp(kEmptyLevelText, pExpanded, sizeof(kEmptyLevelText)));
    std::free(pExpanded);

    const struct {
        int bWide;
        std::vector<uint8_t> description;
    } aCases[] = {{0, {0x04, 0, 0, 0, 'a', 'b', 'c', 0}}, {1, {0x04, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}}};
    for (const auto& c : aCases) {
        std::vector<uint8_t> expected = {sizeof(kEmptyLevelStream), 0, 0, 0};
        expected.insert(expected.end(), kEmptyLevelStream, kEmptyLevelStream + sizeof(kEmptyLevelStream));
        expected.insert(expected.end(), {0, 0, 0, 0}); // no link records
        expected.insert(expected.end(), c.description.begin(), c.description.end());
        expected.insert(expected.end(), {100, 0, 0, 0, 0, 0, 0, 0}); // time value 100, gravity mode 0
        // A record as older versions wrote it, without a seal, still loads.
        ASSERT_GT(RestoreBytes(expected, c.bWide), 0);
        EXPECT_STREQ("abc", Level()->GetDescription().GetText());
        // The seal: the mark "RSL1", then the CRC-32 of everything before it.
        std::vector<uint8_t> sealed = expected;
        sealed.insert(sealed.end(), {'R', 'S', 'L', '1'});
        AddU32(&sealed, CRecordSeal::Crc32(expected.data(), static_cast<int64_t>(expected.size())));
        EXPECT_EQ(sealed, StoreBytes(c.bWide)) << "wide " << c.bWide;
        ASSERT_GT(RestoreBytes(sealed, c.bWide), 0);
        EXPECT_STREQ("abc", Level()->GetDescription().GetText());
    }
    // The check itself, against the common CRC-32 of "123456789".
    const char kCheck[] = "123456789";
    EXPECT_EQ(0xCBF43926u, CRecordSeal::Crc32(reinterpret_cast<const uint8_t*>(kCheck), 9));
}

TEST_F(LevelRecordTest, WideDescriptionWidensAsTheEngineDoes)
{
    Level()->SetDescription("\xe4");
    SRecordParts parts;
    ASSERT_TRUE(SplitRecord(StoreBytes(1), 1, &parts));
    EXPECT_EQ((std::vector<uint8_t>{0xe4, 0xff, 0, 0}), parts.description);
    ASSERT_GT(RestoreBytes(StoreBytes(1), 1), 0);
    EXPECT_STREQ("\xe4", Level()->GetDescription().GetText());
}

// A lab of the other width converts its experiments' descriptions: the seal
// is made anew over the converted record, and a broken one is never
// converted (that would hide the damage under a new seal).
TEST_F(LevelRecordTest, ConvertingTheWidthKeepsTheSealSoundAndRefusesABrokenOne)
{
    Level()->SetDescription("K\xe4se");
    const std::vector<uint8_t> narrow = StoreBytes(0);
    CWorldChunk chunk(nullptr, 0);
    chunk.AppendData(narrow.data(), static_cast<int>(narrow.size()));
    ASSERT_EQ(1, chunk.ConvertWideText(1));
    EXPECT_EQ(CRecordSeal::kSound, CRecordSeal::Check(chunk.GetData(), chunk.GetSize()));
    EXPECT_EQ(StoreBytes(1), Bytes(chunk));
    ASSERT_EQ(1, chunk.ConvertWideText(0));
    EXPECT_EQ(narrow, Bytes(chunk));

    std::vector<uint8_t> broken = narrow;
    broken[6] ^= 0x01;
    CWorldChunk damaged(nullptr, 0);
    damaged.AppendData(broken.data(), static_cast<int>(broken.size()));
    EXPECT_EQ(0, damaged.ConvertWideText(1));
    EXPECT_EQ(broken, Bytes(damaged));
}

// --- Damaged records ---------------------------------------------------------------------------

TEST_F(LevelRecordTest, DamagedRecordsLeaveTheOldLevelIntact)
{
    BuildLevel();
    const std::vector<uint8_t> good = StoreBytes();
    SRecordParts parts;
    ASSERT_TRUE(SplitRecord(good, 0, &parts));
    const size_t nLinksAt = 4 + parts.stream.size();
    const size_t nDescriptionAt = nLinksAt + 4 + 40;
    const size_t nTimeAt = good.size() - CRecordSeal::kSize - 8;
    // The damaged fields below stand behind a seal made over them, so that
    // each reaches the reader's own checks.
    auto Sealed = [](std::vector<uint8_t> body) {
        const std::vector<uint8_t> seal = CRecordSeal::Make(body.data(), static_cast<int64_t>(body.size()));
        body.insert(body.end(), seal.begin(), seal.end());
        return body;
    };
    const std::vector<uint8_t> body(good.begin(), good.end() - CRecordSeal::kSize);
    auto Patch = [&](size_t nAt, uint32_t nValue) {
        std::vector<uint8_t> bytes = body;
        PutU32LE(bytes.data() + nAt, nValue);
        return Sealed(bytes);
    };
    auto Flip = [&](size_t nAt) {
        std::vector<uint8_t> bytes = good;
        bytes[nAt] ^= 0x10;
        return bytes;
    };
    auto WithText = [&](const std::string& text) {
        SRecordParts changed = parts;
        changed.stream = CompressText(text);
        return JoinRecord(changed, 0);
    };
    auto Cut = [&](size_t n) { return Sealed(std::vector<uint8_t>(body.begin(), body.begin() + n)); };
    const struct {
        const char* pszName;
        std::vector<uint8_t> bytes;
        int bWide;
    } aCases[] = {
        {"empty payload", {}, 0},
        {"no text", Patch(0, 0), 0},
        {"text longer than the record", Patch(0, static_cast<uint32_t>(good.size())), 0},
        {"text size at the limit", Patch(0, 0xffffffffu), 0},
        {"stream that does not expand",
         [&] {
             auto b = body;
             b[4] = 0xff;
             b[5] = 0xff;
             return Sealed(b);
         }(),
         0},
        {"text without a level", WithText("other\r\n{\r\n}\r\n"), 0},
        {"level without a bar", WithText("level\r\n{\r\n\tlevel_elements\r\n\t{\r\n\t}\r\n}\r\n"), 0},
        {"text defining templates",
         WithText("TEMPLATES\r\n{\r\nlevel\r\n{\r\n}\r\n}\r\n" + ExpandStream(parts.stream)), 0},
        {"bar inside an element",
         WithText(
             "level\r\n{\r\nlevel_elements\r\n{\r\ntmo_ball\r\n{\r\nlevel_bar\r\n{\r\n}\r\n}\r\n}\r\n}\r\n"),
         0},
        {"link size not a multiple of 20", Patch(nLinksAt, 39), 0},
        {"link size past the end", Patch(nLinksAt, 0x7ffffff0u), 0},
        {"description past the end", Patch(nDescriptionAt, 0x80000000u), 0},
        {"cut inside the description", Cut(nDescriptionAt + 6), 0},
        {"cut before the time value", Cut(nTimeAt), 0},
        {"cut before the gravity mode", Cut(nTimeAt + 4), 0},
        {"unknown gravity mode", Patch(nTimeAt + 4, 3), 0},
        {"narrow record read as wide", good, 1},
        {"flipped byte in the text", Flip(10), 0},
        {"flipped byte in a link", Flip(nLinksAt + 8), 0},
        {"flipped byte in the description", Flip(nDescriptionAt + 5), 0},
        {"flipped time value", Flip(nTimeAt), 0},
        {"flipped seal", Flip(good.size() - 1), 0},
        {"flipped mark: stray bytes behind the record", Flip(good.size() - CRecordSeal::kSize), 0},
        {"unsealed with stray bytes", [&] {
             auto b = body;
             b.push_back(0);
             return b;
         }(), 0},
    };
    M3DOMNode* pTemplates = m_world.Dom()->GetTemplateScene()->GetRoot();
    const int nTemplateNodes = pTemplates->CountDescendants();
    for (const auto& c : aCases) {
        EXPECT_EQ(0, RestoreBytes(c.bytes, c.bWide)) << c.pszName;
        EXPECT_EQ(nTemplateNodes, pTemplates->CountDescendants()) << c.pszName;
        // Exactly the old level: it stores the very same record again.
        EXPECT_EQ(good, StoreBytes()) << c.pszName;
        EXPECT_EQ(1, m_world.Connections().GetCount()) << c.pszName;
        EXPECT_EQ(2, Level()->GetLinkCount()) << c.pszName;
    }
    EXPECT_NE(std::string::npos, m_world.LogText().find("CTIMLevel::Restore - ERROR"));
}

// Only a block named TEMPLATES defines templates; the word inside a name is
// a name like any other.
TEST_F(LevelRecordTest, ANodeNamingTemplatesLoads)
{
    M3DOMNode* pPart = m_world.Place("tmo_part", 0.0f, 0.0f);
    M3DOMNode* pMark = m_world.Place("tmo_fuze_point", 0.0f, 1.0f, pPart);
    pMark->SetName("TEMPLATES_mark");
    ASSERT_GT(RestoreBytes(StoreBytes()), 0) << m_world.LogText();
    ASSERT_EQ(1, Elements()->GetChildCount());
    EXPECT_NE(nullptr, Elements()->GetChild(0)->FindByName("TEMPLATES_mark"));
}

TEST_F(LevelRecordTest, LinkRecordsThatPointNowhereAreSkipped)
{
    BuildLevel();
    SRecordParts parts;
    ASSERT_TRUE(SplitRecord(StoreBytes(), 0, &parts));
    const SLink good = parts.links[0];
    const int nTags = Tag(Elements()->GetChild(0), "Rope_a")->pOwner->GetTagCount();
    auto With = [&](int32_t nObject, int32_t nTag, int32_t nOther, int32_t nOtherTag) {
        SLink link = good;
        link.nObject = nObject;
        link.nTag = nTag;
        link.nOtherObject = nOther;
        link.nOtherTag = nOtherTag;
        return link;
    };
    const int32_t nPipe = Tag(Elements()->GetChild(0), "Pipe_a")->nIndex;
    parts.links.push_back(With(7, good.nTag, good.nOtherObject, good.nOtherTag));        // no object 7
    parts.links.push_back(With(good.nObject, -1, good.nOtherObject, good.nOtherTag));    // negative index
    parts.links.push_back(With(good.nObject, nTags, good.nOtherObject, good.nOtherTag)); // past the table
    parts.links.push_back(With(good.nObject, good.nTag, good.nObject, good.nTag));       // onto itself
    parts.links.push_back(With(good.nObject, nPipe, good.nOtherObject, good.nOtherTag)); // kinds differ
    ASSERT_GT(RestoreBytes(JoinRecord(parts, 0)), 0);
    EXPECT_EQ(2, Level()->GetLinkCount()); // the links actually made
    EXPECT_EQ(1, m_world.Connections().GetCount());
    EXPECT_EQ(nullptr, Tag(Elements()->GetChild(0), "Pipe_a")->pLinked);
    EXPECT_NE(std::string::npos, m_world.LogText().find("5 link records point nowhere"));
}

TEST_F(LevelRecordTest, TargetIndicesAndPlugValuesThatPointNowhereAreIgnored)
{
    m_world.Place("tmo_part", 0.0f, 0.0f);
    m_world.Place("tmo_part", 2.0f, 0.0f);
    m_world.Place("tmo_power_plug", 0.0f, 1.0f);
    const float aPlugValues[] = {2.0f, -2.0f, 0.5f, 1e30f};
    for (float fPlug : aPlugValues) {
        SRecordParts parts;
        ASSERT_TRUE(SplitRecord(StoreBytes(), 0, &parts));
        std::string text = ExpandStream(parts.stream);
        // A target beyond the placed elements and a plug value naming no power tag.
        ASSERT_TRUE(InsertIntoBlock(&text, "tmo_part", "CONNECTED_TO 9"));
        // The plug sits on no cable: it was stored with the unplugged mark.
        const std::string unplugged = "VALF -1.000000";
        const size_t nAt = text.find(unplugged);
        ASSERT_NE(std::string::npos, nAt) << text;
        text.replace(nAt, unplugged.size(), "VALF " + std::to_string(fPlug));
        parts.stream = CompressText(text);
        ASSERT_GT(RestoreBytes(JoinRecord(parts, 0)), 0) << fPlug;
        EXPECT_EQ(-1, Elements()->GetChild(0)->m_nConnectedTo);
        EXPECT_EQ(nullptr, Elements()->GetChild(0)->m_pLinkedNode);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(nullptr, Tag(Elements()->GetChild(i), "Power_a")->pAttached);
    }
    const std::string log = m_world.LogText();
    EXPECT_NE(std::string::npos, log.find("a target index points nowhere"));
    EXPECT_NE(std::string::npos, log.find("a power plug names no power tag"));
}

// --- The shipped detonator -------------------------------------------------------------------

struct SDetonatorFolder {
    static constexpr const char* kName = "level_record_detonator";
};
class ShippedDetonatorTest : public elementtest::ShippedWorldTest<SDetonatorFolder> {};

// The shipped detonator carries a plug of its own. Beside a battery and a
// bulb joined by a cable (its plugs under the parts, as the editor puts them)
// it keeps that plug through runs started and stopped, and cutting the cable
// takes the cable's plugs, never the detonator's.
TEST_F(ShippedDetonatorTest, KeepsItsOwnPlugBesideACableThroughRunsAndCutting)
{
    elementtest::CElementWorld& world = World();
    M3DOMNode* pBattery = world.Place("tmo_power_battery", -2.0f, -1.0f);
    M3DOMNode* pBulb = world.Place("tmo_power_bulb", 0.0f, -1.0f);
    world.Place("tmo_power_detonator", 2.0f, -1.0f);
    for (M3DOMNode* pPart : {pBattery, pBulb}) ASSERT_NE(nullptr, pPart->GetTagOfKind(CTIMLevel::kTagPower, 0));
    C3DObjectTag* pA = pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0);
    C3DObjectTag* pB = pBulb->GetTagOfKind(CTIMLevel::kTagPower, 0);
    world.Connect(pA, pB, 1);
    pA->pAttached = world.Place(CTIMLevel::kPlugName, -2.0f, -1.5f, pA->pOwner->GetOwner());
    pB->pAttached = world.Place(CTIMLevel::kPlugName, 0.0f, -1.5f, pB->pOwner->GetOwner());

    for (int nRun = 0; nRun < 2; ++nRun) {
        ASSERT_EQ(1, world.Start()) << nRun;
        ASSERT_EQ(1, world.Stop()) << nRun;
    }
    M3DOMNode* pDetonator = world.Placed("tmo_power_detonator");
    pBattery = world.Placed("tmo_power_battery");
    ASSERT_NE(nullptr, pDetonator);
    ASSERT_NE(nullptr, pBattery);
    M3DOMNode* pOwnPlug = pDetonator->FindByName(CTIMLevel::kPlugName);
    ASSERT_NE(nullptr, pOwnPlug);
    pA = pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0);
    ASSERT_NE(nullptr, pA->pAttached);
    EXPECT_NE(pOwnPlug, pA->pAttached);
    EXPECT_NE(pOwnPlug, pA->pLinked->pAttached);

    world.Level()->CutConnection(pA);
    EXPECT_EQ(pOwnPlug, pDetonator->FindByName(CTIMLevel::kPlugName));
    world.Level()->Clear();
}

} // namespace
