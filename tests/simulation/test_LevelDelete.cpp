// Deleting elements with everything attached to them, cutting connections,
// and clearing the level. Run under the sanitizers, these tests catch every
// object freed twice or left behind a pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scene/CLightCone.h"
#include "scene/CPhysVolumes.h"
#include "simulation/CFuse.h"
#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

using namespace leveltest;

namespace {

// What the element set-up puts into a tag slot: particles of the scene's
// list, a light cone (or cone attachment) owned by the level, a cloth of the
// game's effect list.
enum EWhat { kParticlesA, kParticlesB, kConeA, kConeB, kCloth };
// Pairs a tag name with what Fill puts into it; several slots may name one tag, so the candle case
// puts particles in the Heat tag's slot A and a cone in its slot B.
struct SSlot {
    const char* pszTag;
    EWhat what;
};

// Each test gets its own scratch directory and a world built on its path; m_dir is declared before
// m_world, so it is constructed first and its path exists when m_world receives it.
class LevelDeleteTest : public ::testing::Test {
public:
    LevelDeleteTest() : m_dir("level_delete"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }
    M3DOMNode* Elements() { return m_world.Elements(); }

    // The tag's slot gets a new particle entry of the scene's list.
    void Particles(M3DOMNode* pElement, const char* pszTag, int bSlotB = 0)
    {
        // ASSERT_NE in a helper returning void returns only from Particles, not from the test, so
        // a missing tag is reported and the test goes on with the slot left empty.
        C3DObjectTag* pTag = Tag(pElement, pszTag);
        ASSERT_NE(nullptr, pTag) << pszTag;
        (bSlotB ? pTag->pSlotB : pTag->pSlotA) = m_world.NewParticles();
    }
    // The tag's slot gets a new light cone owned by the level.
    CLightCone* Cone(M3DOMNode* pElement, const char* pszTag, int bSlotB = 1)
    {
        // Cone returns a pointer, where gtest's ASSERT macros cannot be used, so a missing tag is
        // reported with EXPECT and handled by the explicit nullptr return below.
        C3DObjectTag* pTag = Tag(pElement, pszTag);
        EXPECT_NE(nullptr, pTag) << pszTag;
        if (!pTag) return nullptr;
        // Adopt takes the unique_ptr together with the element, so the cone counts in
        // GetHelpers().GetCount(); ExpectNothingLeft needs that count back at zero after the
        // element is deleted.
        CLightCone* pCone = Level()->GetHelpers().Adopt(std::make_unique<CLightCone>(), pElement);
        (bSlotB ? pTag->pSlotB : pTag->pSlotA) = pCone;
        return pCone;
    }
    // Gives the element one sphere of radius 0.25 at its own x and y, with z at zero, so that
    // deleting it must also empty the physics body count.
    void Body(M3DOMNode* pElement)
    {
        CPhysVolumes volumes;
        volumes.AddSphere(CVector3(), 0.25f);
        CMatrix place;
        place.SetTranslation(pElement->m_vPos.x, pElement->m_vPos.y, 0.0f);
        pElement->SetBody(m_world.Physics().AddBody(volumes, pElement, 0, place, -1, 0));
    }

    // The B kinds map to slot B through the comparison, which passes 1 as bSlotB; a cloth always
    // goes into slot A and is counted in the host's effect list.
    void Fill(M3DOMNode* pElement, const SSlot& slot)
    {
        switch (slot.what) {
        case kParticlesA:
        case kParticlesB:
            Particles(pElement, slot.pszTag, slot.what == kParticlesB);
            break;
        case kConeA:
        case kConeB:
            Cone(pElement, slot.pszTag, slot.what == kConeB);
            break;
        case kCloth:
            Tag(pElement, slot.pszTag)->pSlotA = m_world.Host().AddCloth();
            break;
        }
    }

    // An element of a kind equipped as the element set-up equips it.
    M3DOMNode* Equipped(const char* pszTemplate, int nKind, const char* pszName,
                        const std::function<void(M3DOMNode*)>& equip)
    {
        // Every element starts at the origin, and m_nID carries the kind; the body is added after
        // equip runs, so each case also leaves a physics body for the deletion to remove.
        M3DOMNode* pElement = m_world.Place(pszTemplate, 0.0f, 0.0f);
        pElement->m_nID = nKind;
        if (pszName) pElement->SetName(pszName);
        equip(pElement);
        Body(pElement);
        return pElement;
    }

    // Checks the five places a deletion must empty: the element list, the scene's particles, the
    // level's helpers, the host's effects and the physics bodies; what labels any failure.
    void ExpectNothingLeft(const std::string& what)
    {
        EXPECT_EQ(0, Elements()->GetChildCount()) << what;
        EXPECT_EQ(0, m_world.Particles().GetCount()) << what;
        EXPECT_EQ(0, Level()->GetHelpers().GetCount()) << what;
        EXPECT_TRUE(m_world.Host().m_effects.empty()) << what;
        EXPECT_EQ(0, m_world.Physics().GetBodyCount()) << what; // removed with their nodes
    }

    testsupport::CScratchDir m_dir;
    CLevelWorld m_world;
};

// All cases share one fixture, so anything one deletion leaves behind also makes ExpectNothingLeft
// fail for every later case.
TEST_F(LevelDeleteTest, EveryAttachmentBearingKindLeavesNothingBehind)
{
    // pszName is set only for kind-0 elements that the rules tell apart by name: the red candle,
    // the heat dynamite and the fuse.
    const struct {
        int nKind;
        const char* pszName; // when the rules know it by name
        const char* pszTemplate;
        std::vector<SSlot> slots;
    } aCases[] = {
        {0, "tmo_candle_red", "tmo_part", {{"Heat", kParticlesA}, {"Heat", kConeB}}},
        {48, nullptr, "tmo_part", {{"Heat", kParticlesA}}},
        {49, nullptr, "tmo_nested", {{"Heat", kParticlesA}}}, // and its child's smoke, below
        {51, nullptr, "tmo_part", {{"Heat", kParticlesA}, {"Explode", kParticlesA}, {"Engine", kParticlesA}}},
        {52, nullptr, "tmo_part", {{"Heat", kParticlesA}}},
        {76,
         nullptr,
         "tmo_part",
         {{"Heat", kParticlesA}, {"Explode", kParticlesA}, {"Explode", kParticlesB}}},
        {77, nullptr, "tmo_part", {{"Explode", kParticlesA}, {"Explode", kParticlesB}}},
        {78, nullptr, "tmo_part", {{"Explode", kParticlesA}, {"Explode", kParticlesB}}},
        {39, nullptr, "tmo_part", {{"Explode", kParticlesA}, {"Explode", kParticlesB}}},
        {56, nullptr, "tmo_part", {{"Explode", kParticlesA}, {"Explode", kParticlesB}}},
        {0, "tmo_heat_dynamite", "tmo_part", {{"Explode", kParticlesA}, {"Explode", kParticlesB}}},
        {71, nullptr, "tmo_part", {{"Explode", kParticlesA}}},
        {74, nullptr, "tmo_part", {{"Light", kConeB}}},
        {73, nullptr, "tmo_part", {{"Light", kConeA}, {"Light", kConeB}}},
        {7, nullptr, "tmo_part", {{"Magnetic_a", kConeB}, {"Magnetic_b", kConeB}}},
        {58, nullptr, "tmo_part", {{"Wind_a", kConeB}, {"Wind_a", kParticlesA}}},
        {59, nullptr, "tmo_part", {{"Wind_a", kConeB}}},
        {61,
         nullptr,
         "tmo_part",
         {{"Wind_a", kConeB}, {"Wind_a", kParticlesA}, {"Wind_b", kConeB}, {"Wind_b", kParticlesA}}},
        {60, nullptr, "tmo_part", {{"Flag", kCloth}}},
        {53, nullptr, "tmo_part", {{"Gas", kParticlesA}}},
        {43, nullptr, "tmo_part", {{"Spark01", kParticlesA}, {"Spark02", kParticlesA}}},
        {33, nullptr, "tmo_part", {{"Spark01", kParticlesA}, {"Spark02", kParticlesA}}},
        {55, nullptr, "tmo_part", {}},             // its bricks' particles, below
        {0, CTIMLevel::kFuseName, "tmo_fuze", {}}, // its cord, below
    };
    // Labels failures, for example "48 " for an unnamed kind and "0 tmo_candle_red" for a named
    // one.
    for (const auto& c : aCases) {
        const std::string what = std::to_string(c.nKind) + " " + (c.pszName ? c.pszName : "");
        M3DOMNode* pElement = Equipped(c.pszTemplate, c.nKind, c.pszName, [&](M3DOMNode* e) {
            for (const SSlot& slot : c.slots) Fill(e, slot);
            // The tmo_nested template has a child, and its Smoke tag gets a particle entry, so
            // deleting kind 49 must reach into that child.
            if (c.nKind == 49) Particles(e->GetChild(0), "Smoke");
            // Kind 55 has no slots of its own: three balls become its children at y 0, 0.3 and
            // 0.6, and each gets a particle entry as its behaviour.
            if (c.nKind == 55) {
                for (int i = 0; i < 3; ++i)
                    m_world.Place("tmo_ball", 0.0f, 0.3f * i, e)->SetBehaviour(m_world.NewParticles());
            }
            // strcmp compares text, so a name that equals kFuseName through a different pointer
            // still matches; the fuse gets a CFuse behaviour that the level's helpers adopt.
            if (c.pszName && std::strcmp(c.pszName, CTIMLevel::kFuseName) == 0)
                e->SetBehaviour(
                    Level()->GetHelpers().Adopt(std::make_unique<CFuse>(Level(), nullptr, e, nullptr), e));
        });
        // Keeps a case from passing without attachments; for kind 55 the count comes only from the
        // three balls' particles, and for the fuse only from its adopted helper.
        ASSERT_GT(m_world.Particles().GetCount() + Level()->GetHelpers().GetCount() +
                      static_cast<int>(m_world.Host().m_effects.size()),
                  0)
            << what;
        // Each element is deleted before the next case places its own, so every count in
        // ExpectNothingLeft is checked against zero.
        Level()->DeleteElement(pElement);
        ExpectNothingLeft(what);
    }
}

TEST_F(LevelDeleteTest, AnObjectHeldInTwoSlotsIsFreedOnce)
{
    // A lens whose two cone slots hold the same cone, and a bomb whose flame
    // and explosion slots hold the same particles.
    M3DOMNode* pLens = Equipped("tmo_part", 73, nullptr, [&](M3DOMNode* e) {
        // Cone adopts a single cone into slot B; slot A then holds the same pointer, so one helper
        // is reachable from two slots and must be released exactly once.
        CLightCone* pCone = Cone(e, "Light", 1);
        Tag(e, "Light")->pSlotA = pCone;
    });
    M3DOMNode* pBomb = Equipped("tmo_part", 76, nullptr, [&](M3DOMNode* e) {
        // One particle entry goes into Heat's slot A and is then copied into both Explode slots,
        // giving three references to one entry.
        Particles(e, "Heat");
        Tag(e, "Explode")->pSlotA = Tag(e, "Heat")->pSlotA;
        Tag(e, "Explode")->pSlotB = Tag(e, "Heat")->pSlotA;
    });
    Level()->DeleteElement(pLens);
    Level()->DeleteElement(pBomb);
    ExpectNothingLeft("shared");
}

// Each ball lacks the child or tags that its claimed kind has, so deletion takes the reporting
// path.
TEST_F(LevelDeleteTest, KindsWithoutTheirPartsAreDeletedAndLoggedOnce)
{
    // Balls claiming to be cannons, launchers, bombs and fans: no child, no tags.
    const int aKinds[] = {49, 51, 76, 61, 60, 73, 43, 53, 71, 55, 62};
    // A second round repeats every deletion, so a message logged once per deletion would appear
    // twice in the log.
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (int nKind : aKinds) {
            M3DOMNode* pBall = m_world.Place("tmo_ball", 0.0f, 0.0f);
            pBall->m_nID = nKind;
        }
        // DeleteAllElements on the list root must remove all eleven balls despite the missing
        // parts.
        Level()->DeleteAllElements(Elements());
        EXPECT_EQ(0, Elements()->GetChildCount());
    }
    const std::string log = m_world.LogText();
    EXPECT_NE(std::string::npos, log.find("a cannon has no child"));
    const std::string explode = "(kind 76) has no tag \"Explode\"";
    const size_t nFirst = log.find(explode);
    // Searching again from nFirst + 1 finds any second copy of the message; npos means it was
    // logged only once.
    ASSERT_NE(std::string::npos, nFirst);
    EXPECT_EQ(std::string::npos, log.find(explode, nFirst + 1));
}

TEST_F(LevelDeleteTest, CutConnectionSaysWhatItCut)
{
    const struct {
        const char* pszTag;
        int bBelt, bCable, bRope;
    } aCases[] = {{"Wheel", 1, 0, 0}, {"Power", 0, 1, 0}, {"Rope", 0, 0, 1}};
    M3DOMNode* pA = m_world.Place("tmo_part", -1.0f, 0.0f);
    M3DOMNode* pB = m_world.Place("tmo_part", 1.0f, 0.0f);
    for (const auto& c : aCases) {
        // Connects pA's tag first, so pA holds the connection's first tag.
        m_world.Connections().Connect(Tag(pA, c.pszTag), Tag(pB, c.pszTag), "x", 0);
        // Each connection is counted as two links; the check below expects the cut to bring the
        // count from 2 back to 0.
        Level()->ChangeLinkCount(2);
        // Cut from the second end: the connection's first tag is found.
        const CTIMLevel::SCutFlags flags = Level()->CutConnection(Tag(pB, c.pszTag));
        EXPECT_EQ(c.bBelt, flags.bBelt) << c.pszTag;
        EXPECT_EQ(c.bCable, flags.bCable) << c.pszTag;
        EXPECT_EQ(c.bRope, flags.bRope) << c.pszTag;
        EXPECT_EQ(nullptr, Tag(pA, c.pszTag)->pLinked);
        EXPECT_EQ(nullptr, Tag(pA, c.pszTag)->pConnection);
        EXPECT_EQ(nullptr, Tag(pB, c.pszTag)->pConnection);
        EXPECT_EQ(0, m_world.Connections().GetCount());
        EXPECT_EQ(0, Level()->GetLinkCount());
    }
    // pA's Rope tag is no longer connected after the loop, so the cut finds nothing; the sum
    // checks that all three flags are zero at once.
    const CTIMLevel::SCutFlags none = Level()->CutConnection(Tag(pA, "Rope"));
    EXPECT_EQ(0, none.bBelt + none.bCable + none.bRope);
}

TEST_F(LevelDeleteTest, DeletingACabledPartTakesTheCableAndBothPlugs)
{
    M3DOMNode* pMotor = m_world.Place("tmo_part", -1.0f, 0.0f);
    M3DOMNode* pBattery = m_world.Place("tmo_part", 1.0f, 0.0f);
    M3DOMNode* pPlugA = m_world.Place("tmo_power_plug", -1.0f, -1.0f);
    // Plug B is a child of the battery rather than a top-level element, so deleting the motor must
    // reach into a surviving element.
    M3DOMNode* pPlugB = m_world.Place("tmo_power_plug", 1.0f, -1.0f, pBattery); // a child of the battery
    m_world.Connections().Connect(Tag(pMotor, "Power"), Tag(pBattery, "Power"), "power_cable", 1);
    Tag(pMotor, "Power")->pAttached = pPlugA;
    Tag(pBattery, "Power")->pAttached = pPlugB;
    Level()->ChangeLinkCount(2);
    Body(pMotor);
    Body(pBattery);
    // Deleting the motor must remove its cable, the top-level plug A and plug B inside the
    // battery, and must clear the battery's tag and the link count.
    Level()->DeleteElement(pMotor);
    EXPECT_EQ(0, m_world.Connections().GetCount());
    ASSERT_EQ(1, Elements()->GetChildCount()); // motor and first plug gone
    EXPECT_EQ(pBattery, Elements()->GetChild(0));
    EXPECT_EQ(0, pBattery->GetChildCount()); // second plug gone
    EXPECT_EQ(nullptr, Tag(pBattery, "Power")->pLinked);
    EXPECT_EQ(nullptr, Tag(pBattery, "Power")->pAttached);
    EXPECT_EQ(0, Level()->GetLinkCount());
}

TEST_F(LevelDeleteTest, APlugBeingDeletedIsNotDeletedAgainByItsCable)
{
    // The plug is itself an element with a power tag, plugged into its own tag.
    M3DOMNode* pPlug = m_world.Place("tmo_part", 0.0f, 0.0f);
    // Gives the part the level's plug name, so it is an element that is also the plug of a
    // connection.
    pPlug->SetName(CTIMLevel::kPlugName);
    M3DOMNode* pBattery = m_world.Place("tmo_part", 1.0f, 0.0f);
    m_world.Connections().Connect(Tag(pPlug, "Power"), Tag(pBattery, "Power"), "power_cable", 0);
    // The plug is attached to both ends, including its own Power tag, so deleting it meets itself
    // as its own cable's plug.
    Tag(pPlug, "Power")->pAttached = pPlug;
    Tag(pBattery, "Power")->pAttached = pPlug;
    Level()->DeleteElement(pPlug);
    // Only the battery remains, so the plug was removed and was not freed a second time through
    // the cable.
    ASSERT_EQ(1, Elements()->GetChildCount());
    EXPECT_EQ(nullptr, Tag(pBattery, "Power")->pAttached);
    // Clearing a level whose plugs are elements of the list itself.
    M3DOMNode* pMotor = m_world.Place("tmo_part", -1.0f, 0.0f);
    // Both plugs are top-level elements here, which Clear reaches both directly in the list and
    // through the cable.
    M3DOMNode* pPlugA = m_world.Place("tmo_power_plug", -1.0f, -1.0f);
    M3DOMNode* pPlugB = m_world.Place("tmo_power_plug", 1.0f, -1.0f);
    m_world.Connections().Connect(Tag(pMotor, "Power"), Tag(pBattery, "Power"), "power_cable", 0);
    Tag(pMotor, "Power")->pAttached = pPlugA;
    Tag(pBattery, "Power")->pAttached = pPlugB;
    Level()->Clear();
    EXPECT_EQ(0, Elements()->GetChildCount());
    EXPECT_EQ(0, m_world.Connections().GetCount());
}

TEST_F(LevelDeleteTest, PlugsInsideEachOtherOrInsideTheCutNodeAreDeletedOnce)
{
    M3DOMNode* pMotor = m_world.Place("tmo_part", -1.0f, 0.0f);
    M3DOMNode* pBattery = m_world.Place("tmo_part", 1.0f, 0.0f);
    // The inner plug is a child of the outer plug; the motor holds the inner and the battery the
    // outer, so removing the outer also takes the inner with it.
    M3DOMNode* pOuter = m_world.Place("tmo_power_plug", 0.0f, -1.0f);
    M3DOMNode* pInner = m_world.Place("tmo_power_plug", 0.0f, -1.5f, pOuter);
    m_world.Connections().Connect(Tag(pMotor, "Power"), Tag(pBattery, "Power"), "power_cable", 0);
    Tag(pMotor, "Power")->pAttached = pInner;
    Tag(pBattery, "Power")->pAttached = pOuter;
    // After the cut, only the motor and the battery remain, so each plug was deleted once.
    EXPECT_EQ(1, Level()->CutConnection(Tag(pMotor, "Power")).bCable);
    EXPECT_EQ(2, Elements()->GetChildCount());

    // The node whose connections are cut is itself the plug of one of them:
    // it stays until its cutting is done.
    M3DOMNode* pGroup = m_world.Place("tmo_fuze_point", 3.0f, 0.0f);
    M3DOMNode* pInside = m_world.Place("tmo_part", 3.0f, 0.0f, pGroup);
    m_world.Connections().Connect(Tag(pInside, "Power"), Tag(pBattery, "Power"), "power_cable", 0);
    // The battery's plug is pGroup itself, the node whose connections are being cut.
    Tag(pBattery, "Power")->pAttached = pGroup;
    EXPECT_EQ(1, Level()->CutAllConnections(pGroup).nCables);
    // pGroup remains the last top-level element after the call, so it was not deleted.
    EXPECT_EQ(pGroup, Elements()->GetChild(Elements()->GetChildCount() - 1));
    EXPECT_EQ(0, m_world.Connections().GetCount());
}

TEST_F(LevelDeleteTest, CutAllConnectionsCountsEveryKindAndUnlinksEverything)
{
    M3DOMNode* pA = m_world.Place("tmo_part", -1.0f, 0.0f);
    M3DOMNode* pB = m_world.Place("tmo_part", 1.0f, 0.0f);
    M3DOMNode* pC = m_world.Place("tmo_nested", 3.0f, 0.0f);
    CFakeConnections& list = m_world.Connections();
    list.Connect(Tag(pA, "Wheel"), Tag(pB, "Wheel"), "drive_belt", 0);
    list.Connect(Tag(pA, "Power"), Tag(pB, "Power"), "power_cable", 0);
    list.Connect(Tag(pB, "Rope"), Tag(pC, "Rope"), "rope", 0);
    // A cable between the nested element's child and its root lies inside one element; it is
    // counted along with the pA–pB cable, for two cables in all.
    list.Connect(Tag(pC->GetChild(0), "Power"), Tag(pC, "Power"), "power_cable", 0); // within one element
    // A pipe link has no connection entry, so only pLinked shows that it was undone.
    C3DObject::LinkTags(Tag(pA, "Pipe"), Tag(pB, "Pipe"));
    const CTIMLevel::SCutCounts counts = Level()->CutAllConnections(Elements());
    EXPECT_EQ(1, counts.nBelts);
    EXPECT_EQ(2, counts.nCables);
    EXPECT_EQ(1, counts.nRopes);
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, Tag(pA, "Pipe")->pLinked);
}

TEST_F(LevelDeleteTest, DeletingATargetUnlinksTheElementsAimingAtIt)
{
    M3DOMNode* pBall = m_world.Place("tmo_ball", 0.0f, 0.0f);
    M3DOMNode* pZone = m_world.Place("tmo_part", 1.0f, 0.0f);
    // The ball aims at the zone both by pointer and through m_nConnectedTo; deleting the zone
    // resets these to nullptr and -1.
    pBall->m_pLinkedNode = pZone;
    pBall->m_nConnectedTo = 1;
    Level()->DeleteElement(pZone);
    EXPECT_EQ(nullptr, pBall->m_pLinkedNode);
    EXPECT_EQ(-1, pBall->m_nConnectedTo);
}

TEST_F(LevelDeleteTest, ClearDropsTheSelectionAndEmptiesPlacedElementsAndBar)
{
    m_world.Place("tmo_ball", 0.0f, 0.0f);
    m_world.Place("tmo_part", 0.0f, 0.0f, m_world.Selection());
    m_world.AddToBar("tmo_ball", 4);
    // Clear must drop links counted only through ChangeLinkCount, with no connection behind them,
    // as well as the elements, selection and bar.
    Level()->ChangeLinkCount(6);
    Level()->Clear();
    EXPECT_EQ(0, Elements()->GetChildCount());
    EXPECT_EQ(0, m_world.Bar()->GetChildCount());
    EXPECT_EQ(0, m_world.Selection()->GetChildCount());
    EXPECT_EQ(0, Level()->GetLinkCount());
}

} // namespace
