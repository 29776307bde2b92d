// The element library as the game loads it: every element kind of the kind
// table has a template; every tag and child that the element rules look up
// on a kind is there with the right tag kind; the parts the rules index
// (glow, billboards, animated parts) are where the rules expect them; every
// template's collision volumes are finite, non-empty and inside its model's
// bounding sphere; and every model of the library is closed, so that its
// stencil shadow has no holes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "ElementLibraryFixture.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/ModelFile.h"
#include "scene/C3DObject.h"
#include "scene/CTagKind.h"
#include "support/MeshEdges.h"

using elementlibrary::CElementScene;
using elementlibrary::CRecordedLibrary;

namespace {

constexpr int kPipe = 1, kLight = 2, kHeat = 3, kWind = 4, kGear = 5, kMechanic = 10, kMagnetic = 11,
              kForce = 12, kRope = 253, kPower = 254, kWheel = 255;
constexpr int kNoKind = 0;

// A tag a rule looks up: on the part reached by a path from the element
// ("" the element, "0" its first child, "1/0" the first child of its second
// child), found by name as the rules find it (first tag containing the text).
struct STagNeed {
    const char* pszPath;
    const char* pszName;
    int nKind;
};

// What a part reached by a path must be: its object at an index exists and
// is a billboard, an animated model (two frames or more), a body (VALUE 0 or
// 1) or just there.
enum EPartNeed { kExists, kBillboard, kAnimated, kDynamic };
struct SPartNeed {
    const char* pszPath;
    int nObject;
    EPartNeed need;
};

// One row of the kind table: the kind code (0 for the kinds known by name),
// the template name the rules use (or null when they use only the code),
// the children by name in the order the rules index them, tags, counts of
// tags of a kind and parts.
struct SKindRow {
    int nCode;
    const char* pszName;
    std::vector<const char*> children;
    std::vector<STagNeed> tags;
    std::vector<std::pair<int, int>> kindCounts; // kind, at least this many
    std::vector<SPartNeed> parts;
};

// Flame elements show part 1 (their glow) while they burn.
const SPartNeed kGlow = {"", 1, kBillboard};

const std::vector<SKindRow>& KindTable()
{
    static const std::vector<SKindRow> rows = {
        {1, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {2, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {80, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {81, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {82, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {83, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {3,
         "tmo_catapult",
         {"tmo_catapult_sling"},
         {{"", "Button", kNoKind}, {"", "Mechanic01", kMechanic}, {"0", "Ammo", kNoKind}},
         {},
         {}},
        {4, nullptr, {}, {}, {}, {{"", 0, kAnimated}}},
        {5, "tmo_board", {"tmo_board_end", "tmo_board_end"}, {}, {}, {{"", 0, kDynamic}}},
        {6, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {34, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {64, nullptr, {}, {{"", "Pike", kNoKind}}, {}, {}},
        {7, nullptr, {}, {}, {{kMagnetic, 2}}, {}},
        {8, "tmo_zone", {}, {}, {}, {{"", 0, kExists}}},
        {9, nullptr, {}, {}, {}, {{"", 0, kAnimated}}},
        {10, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {26, nullptr, {}, {}, {}, {{"", 0, kDynamic}, {"", 1, kExists}}},
        {72, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {11,
         "tmo_trap_door",
         {"tmo_trap_door_board", "tmo_trap_door_lever"},
         {{"", "Mechanic01", kMechanic}, {"", "Mechanic02", kMechanic}},
         {},
         {}},
        {12,
         "tmo_robot",
         {"tmo_robot_wheel", "tmo_robot_wheel", "tmo_robot_wheel"},
         {{"", "Button", kNoKind}},
         {},
         {{"0", 0, kDynamic}, {"1", 0, kDynamic}, {"2", 0, kDynamic}, {"", 0, kExists}}},
        {13, "tmo_ball_", {}, {}, {}, {{"", 0, kDynamic}}},
        {14, "tmo_ball_", {}, {}, {}, {{"", 0, kDynamic}}},
        {15, "tmo_ball_", {}, {}, {}, {{"", 0, kDynamic}}},
        {16, "tmo_ball_", {}, {}, {}, {{"", 0, kDynamic}}},
        {17, "tmo_ball_", {}, {}, {}, {{"", 0, kDynamic}}},
        {18, "tmo_ball_", {}, {}, {}, {{"", 0, kDynamic}}},
        {79, "tmo_ball_", {}, {}, {}, {{"", 0, kDynamic}}},
        {19, "tmo_boiler", {}, {{"", "Heat", kHeat}, {"", "Pipe", kPipe}}, {}, {{"", 2, kExists}}},
        {20, "tmo_pipe", {}, {}, {{kPipe, 2}}, {}},
        {23,
         "tmo_pipe_ventil",
         {"tmo_pipe_ventil_wheel"},
         {{"0", "Mechanic01", kMechanic}},
         {{kPipe, 2}},
         {{"0", 0, kDynamic}}},
        {24,
         "tmo_steam_machine",
         {"tmo_steam_wheel", "tmo_steam_piston", "tmo_steam_pleul"},
         {{"", "Pipe", kPipe}, {"0", "Wheel", kWheel}},
         {},
         {{"0", 0, kDynamic}}},
        {25,
         "tmo_pipe_whistle",
         {"tmo_pipe_whistle_lever"},
         {{"0", "Mechanic01", kMechanic}},
         {{kPipe, 2}},
         {{"0", 0, kDynamic}}},
        {27,
         "tmo_hammer",
         {"tmo_hammer_head", "tmo_hammer_nail"},
         {{"", "Wheel", kWheel},
          {"0", "Mechanic02", kMechanic},
          {"0", "Nail", kNoKind},
          {"1", "Nail", kNoKind},
          {"1", "Pike", kNoKind}},
         {},
         {{"1", 0, kDynamic}}},
        {30,
         nullptr,
         {},
         {{"0", "Wheel", kWheel}},
         {},
         {{"", 0, kDynamic}, {"0", 0, kDynamic}, {"1", 0, kDynamic}}},
        {32, "tmo_power_battery", {}, {{"", "Power", kPower}}, {}, {}},
        {33,
         "tmo_power_switch",
         {"tmo_power_switch_lever"},
         {{"", "Spark01", kNoKind}, {"", "Spark02", kNoKind}},
         {{kPower, 2}},
         {}},
        {35, nullptr, {"tmo_power_motor_rotor"}, {{"", "Power", kPower}, {"0", "Wheel", kWheel}}, {}, {}},
        {36, nullptr, {}, {{"", "Power", kPower}, {"0", "Wheel", kWheel}}, {}, {}},
        {37,
         nullptr,
         {},
         {{"", "Power", kPower}, {"", "Light", kLight}},
         {},
         {{"0", 0, kExists}, {"0", 1, kExists}}},
        {38, nullptr, {"tmo_power_bell_clapper"}, {{"", "Power", kPower}}, {}, {}},
        {39, nullptr, {"tmo_power_plug"}, {{"", "Power", kPower}, {"", "Explode", kNoKind}}, {}, {}},
        {40, nullptr, {}, {}, {{kPower, 2}}, {{"0", 0, kExists}}},
        {41, nullptr, {}, {{"", "Power", kPower}, {"", "Light", kLight}}, {}, {}},
        {42, nullptr, {}, {{"", "Power", kPower}}, {}, {}},
        {43,
         "tmo_power_disrupter",
         {},
         {{"", "Spark01", kNoKind}, {"", "Spark02", kNoKind}},
         {{kPower, 2}},
         {{"0", 0, kExists}}},
        {44,
         nullptr,
         {},
         {{"", "Power", kPower}},
         {},
         {{"", 1, kExists}, {"", 2, kExists}, {"", 3, kBillboard}}},
        {45,
         nullptr,
         {"tmo_power_pushbutton_lever"},
         {{"", "Mechanic01", kMechanic}, {"0", "Push", kNoKind}},
         {{kPower, 2}},
         {{"0", 0, kDynamic}}},
        {46, nullptr, {}, {{"", "Heat", kHeat}}, {}, {kGlow}},
        {47, nullptr, {}, {{"", "Heat", kHeat}}, {}, {{"", 0, kDynamic}}},
        {48, nullptr, {}, {{"", "Heat", kHeat}, {"", "Explode", kNoKind}}, {}, {kGlow}},
        {49,
         "tmo_heat_cannon",
         {"tmo_heat_cannon_barrel", "tmo_heat_cannon_ball"},
         {{"", "Heat", kHeat}, {"0", "Direction", kNoKind}, {"0", "Smoke", kNoKind}},
         {},
         {kGlow, {"1", 0, kDynamic}}},
        {50, nullptr, {}, {{"0", "Wheel", kWheel}, {"1", "Heat", kHeat}}, {}, {{"1", 0, kExists}}},
        {51,
         "tmo_heat_rocket",
         {"tmo_heat_rocket_rocket"},
         {{"", "Heat", kHeat},
          {"", "Direction", kNoKind},
          {"0", "Engine", kNoKind},
          {"0", "Explode", kNoKind}},
         {},
         {kGlow, {"0", 0, kDynamic}}},
        {52, nullptr, {"tmo_heat_blowtorch_pump"}, {{"", "Heat", kHeat}}, {}, {kGlow}},
        {53, nullptr, {"tmo_flask_acid"}, {{"", "Heat", kHeat}, {"", "Gas", kNoKind}}, {}, {}},
        {55,
         "tmo_wall",
         {"tmo_wall_segment", "tmo_wall_segment", "tmo_wall_segment"},
         {},
         {},
         {{"0", 0, kDynamic}}},
        {56, nullptr, {}, {{"", "Explode", kNoKind}}, {}, {}},
        {57, nullptr, {}, {{"", "Heat", kHeat}}, {}, {}},
        {58,
         nullptr,
         {"tmo_windmill_wings", "tmo_windmill_wheel"},
         {{"", "Wind", kWind}, {"1", "Wheel", kWheel}},
         {},
         {}},
        {59, nullptr, {"tmo_wind_bellows_lever"}, {{"", "Wind", kWind}}, {}, {{"", 0, kAnimated}}},
        {60,
         nullptr,
         {},
         {{"", "Flag", kNoKind}, {"", "Wind", kWind}, {"1", "Wheel", kWheel}},
         {},
         {{"0/0", 0, kExists}, {"0/0/0", 0, kExists}}},
        {61, nullptr, {}, {{"", "Power", kPower}}, {{kWind, 2}}, {{"0", 0, kExists}}},
        {62,
         nullptr,
         {},
         {{"", "Mechanic", kMechanic}, {"", "Force", kForce}, {"0", "Direction", kNoKind}},
         {},
         {{"", 0, kDynamic}}},
        {65,
         nullptr,
         {"tmo_rope_scissors_blade_1", "tmo_rope_scissors_blade_2"},
         {{"0", "Mechanic01", kMechanic}, {"0", "Cut01", kNoKind}, {"0", "Cut02", kNoKind}},
         {},
         {{"0", 0, kDynamic}, {"1", 0, kDynamic}}},
        {66,
         "tmo_rope_seesaw",
         {"tmo_rope_seesaw_lever"},
         {{"", "MountBar", kNoKind}},
         {},
         {{"0", 0, kDynamic}}},
        {67,
         nullptr,
         {"tmo_rope_crossbow_arrow"},
         {{"", "Direction", kNoKind}, {"0", "Cut", kNoKind}, {"1", "Mechanic01", kMechanic}},
         {},
         {{"0", 0, kDynamic}, {"1", 0, kDynamic}}},
        {68, nullptr, {}, {{"", "Catch", kNoKind}}, {}, {{"", 0, kDynamic}, {"", 1, kExists}}},
        {69, nullptr, {}, {}, {}, {{"", 0, kDynamic}, {"", 1, kExists}}},
        {70, nullptr, {}, {{"", "Test", kNoKind}}, {}, {{"", 0, kDynamic}, {"", 1, kExists}}},
        {71,
         nullptr,
         {},
         {{"", "Wind", kWind}, {"", "Explode", kNoKind}, {"", "Rope", kRope}},
         {},
         {{"", 0, kDynamic}}},
        {73, nullptr, {}, {{"", "Light", kLight}}, {}, {{"", 2, kBillboard}, {"", 3, kBillboard}}},
        {74,
         nullptr,
         {"tmo_light_pocketlamp_glass"},
         {{"", "Button", kNoKind}, {"", "Light", kLight}},
         {},
         {{"", 1, kBillboard}}},
        {75, nullptr, {}, {{"", "Light", kLight}}, {}, {{"", 0, kAnimated}}},
        {76, nullptr, {}, {{"", "Heat", kHeat}, {"", "Explode", kNoKind}}, {}, {kGlow}},
        {77, nullptr, {}, {{"", "Heat", kHeat}, {"", "Explode", kNoKind}}, {}, {kGlow}},
        {78, nullptr, {}, {{"", "Heat", kHeat}, {"", "Explode", kNoKind}}, {}, {kGlow}},
        {84, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {85, nullptr, {}, {{"", "Force", kForce}}, {}, {{"0", 0, kExists}}},
        {86, nullptr, {}, {{"", "Force", kForce}}, {}, {{"", 0, kDynamic}}},
        {87, nullptr, {}, {{"", "Wheel", kWheel}}, {}, {{"", 0, kDynamic}}},
        {88, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        {89, nullptr, {}, {}, {}, {{"", 0, kDynamic}}},
        // The kinds known by name.
        {0, "tmo_candle", {}, {{"", "Heat", kHeat}}, {}, {kGlow, {"", 2, kDynamic}}},
        {0, "tmo_candle_small", {}, {{"", "Heat", kHeat}}, {}, {kGlow, {"", 2, kDynamic}}},
        {0, "tmo_fuze", {"tmo_fuze_point", "tmo_fuze_point"}, {}, {}, {}},
        {0, "tmo_belt_gear", {}, {{"", "Wheel", kWheel}}, {{kGear, 2}}, {{"", 0, kDynamic}}},
        {0, "tmo_boiler", {}, {}, {}, {}},
        {0, "tmo_power_battery", {}, {}, {}, {}},
        {0, "tmo_arrow", {}, {}, {}, {}},
        {0, "tmo_pipe_corner", {}, {}, {{kPipe, 2}}, {}},
        {0, "tmo_pipe_distributor", {}, {}, {{kPipe, 3}}, {}},
        {0, "tmo_fuze_dummy", {}, {}, {}, {}},
        {0, "tmo_belt_dummy", {}, {}, {}, {}},
        {0, "tmo_power_plug_dummy", {"tmo_power_plug", "tmo_power_plug"}, {}, {}, {}},
        {0, "tmo_rope_dummy", {}, {}, {}, {}},
    };
    return rows;
}

// The parts the contact rules recognise by name or by a text in their name.
const char* const kPartsByName[] = {
    "tmo_rope_seesaw_lever",  "tmo_power_switch_lever",     "tmo_heat_blowtorch_pump",
    "tmo_wind_bellows_lever", "tmo_rope_crossbow_arrow",    "tmo_hammer_nail",
    "tmo_steam_wheel",        "tmo_steam_piston",           "tmo_steam_pleul",
    "tmo_windmill_wings",     "tmo_windmill_wheel",         "tmo_power_motor_rotor",
    "tmo_power_bell_clapper", "tmo_power_pushbutton_lever", "tmo_light_pocketlamp_glass",
    "tmo_heat_cannon_ball",   "tmo_heat_rocket_rocket",     "tmo_flask_acid"};

// The part of an element reached by a path of child indices ("" = itself).
M3DOMNode* PartAt(M3DOMNode* pElement, const std::string& path)
{
    M3DOMNode* pNode = pElement;
    std::istringstream parts(path);
    for (std::string index; pNode && std::getline(parts, index, '/');)
        if (!index.empty()) pNode = pNode->GetChild(std::stoi(index));
    return pNode;
}

std::string Describe(const SKindRow& row)
{
    return "kind " + std::to_string(row.nCode) +
           (row.pszName ? std::string(" ") + row.pszName : std::string());
}

// A model's collision volumes are finite, non-empty and inside its bounding
// sphere (with a little slack for rounding).
void ExpectVolumesInsideTheModel(const CModel& model)
{
    constexpr float kSlack = 0.005f;
    CVector3 vMin, vMax;
    ASSERT_TRUE(model.GetBoundingBox(&vMin, &vMax, 0));
    const CVector3 vCentre = (vMin + vMax) * 0.5f;
    const float fRadius = (vMax - vMin).Length() * 0.5f + kSlack;
    ASSERT_GT(model.GetSphereCount() + model.GetBoxCount(), 0) << "no collision volume";
    for (int s = 0; s < model.GetSphereCount(); ++s) {
        const CModelSphere* pSphere = model.GetSphere(s);
        ASSERT_TRUE(std::isfinite(pSphere->fRadius) && pSphere->fRadius > 0.0f);
        EXPECT_LE((pSphere->vCentre - vCentre).Length() + pSphere->fRadius, fRadius) << "sphere " << s;
    }
    for (int b = 0; b < model.GetBoxCount(); ++b) {
        const COrientedBox* pBox = model.GetBox(b);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(std::isfinite(pBox->vHalfExtents.At(k)) && pBox->vHalfExtents.At(k) > 0.0f);
            ASSERT_TRUE(std::isfinite(pBox->vCentre.At(k)));
        }
        for (int c = 0; c < 8; ++c) {
            CVector3 vCorner = pBox->vCentre;
            for (int k = 0; k < 3; ++k)
                vCorner += pBox->aAxes[k] * (pBox->vHalfExtents.At(k) * ((c >> k) & 1 ? 1.0f : -1.0f));
            EXPECT_LE((vCorner - vCentre).Length(), fRadius) << "box " << b << " corner " << c;
        }
    }
}

class ElementLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pLibrary = new CRecordedLibrary("element_library");
        s_pScene = s_pLibrary->Scene();
    }
    static void TearDownTestSuite()
    {
        delete s_pLibrary;
        s_pLibrary = nullptr;
        s_pScene = nullptr;
    }

    // The template a row names: by code, and for rows with a name, the one
    // whose name is (or, for a name ending in "_", starts with) it.
    static M3DOMNode* TemplateOf(const SKindRow& row)
    {
        M3DOMNode* pFound = nullptr;
        const std::string name = row.pszName ? row.pszName : "";
        s_pScene->ForEachTemplate([&](M3DOMNode* pNode) {
            if (pFound || (row.nCode != 0 && pNode->m_nID != row.nCode)) return;
            const std::string own = pNode->GetName();
            const bool bPrefix = !name.empty() && name.back() == '_';
            if (name.empty() || own == name || (bPrefix && own.compare(0, name.size(), name) == 0))
                pFound = pNode;
        });
        return pFound;
    }

    static CRecordedLibrary* s_pLibrary;
    static CElementScene* s_pScene;
};

CRecordedLibrary* ElementLibrary::s_pLibrary = nullptr;
CElementScene* ElementLibrary::s_pScene = nullptr;

} // namespace

TEST_F(ElementLibrary, TheElementSceneLoadsWithEveryModelAndShader)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(s_pScene->Loaded()) << "see " << s_pLibrary->Folder().File("elements.log");
    int nObjects = 0;
    s_pScene->ForEachTemplate([&](M3DOMNode* pElement) {
        CElementScene::ForEachNode(pElement, [&](M3DOMNode* pNode) {
            for (int i = 0; i < pNode->GetObjectCount(); ++i) {
                const C3DObject* pObject = pNode->GetObjectAt(i);
                ++nObjects;
                EXPECT_TRUE(pObject->m_bBillboard || pObject->GetModel())
                    << pElement->GetName() << ": " << pObject->GetName() << " has no model";
                EXPECT_NE(nullptr, pObject->GetShader())
                    << pElement->GetName() << ": " << pObject->GetName() << " has no shader";
            }
        });
    });
    EXPECT_GT(nObjects, 200);
    // The scripter read every key and value of the element script.
    const std::string log = testsupport::ReadFileBytes(s_pLibrary->Folder().File("elements.log"));
    EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
}

TEST_F(ElementLibrary, EveryKindHasATemplateWithTheTagsAndPartsItsRulesUse)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(s_pScene->Loaded());
    for (const SKindRow& row : KindTable()) {
        SCOPED_TRACE(Describe(row));
        M3DOMNode* pElement = TemplateOf(row);
        ASSERT_NE(nullptr, pElement) << "no template";
        EXPECT_EQ(1, pElement->m_nBks) << "an element's root has BKS 1";
        for (size_t i = 0; i < row.children.size(); ++i) {
            M3DOMNode* pChild = pElement->GetChild(static_cast<int>(i));
            ASSERT_NE(nullptr, pChild) << "child " << i << " is missing";
            EXPECT_STREQ(row.children[i], pChild->GetName()) << "child " << i;
            EXPECT_NE(1, pChild->m_nBks) << "a part must not be an element of its own";
        }
        for (const STagNeed& need : row.tags) {
            M3DOMNode* pPart = PartAt(pElement, need.pszPath);
            ASSERT_NE(nullptr, pPart) << "no part at '" << need.pszPath << "'";
            C3DObjectTag* pTag = pPart->FindTag(need.pszName);
            ASSERT_NE(nullptr, pTag) << "no tag " << need.pszName << " on '" << need.pszPath << "'";
            EXPECT_EQ(need.nKind, pTag->pKind ? pTag->pKind->GetCode() : kNoKind) << "tag " << pTag->szName;
        }
        for (const auto& count : row.kindCounts)
            EXPECT_GE(pElement->CountTagsOfKind(count.first), count.second) << "tags of kind " << count.first;
        for (const SPartNeed& need : row.parts) {
            M3DOMNode* pPart = PartAt(pElement, need.pszPath);
            ASSERT_NE(nullptr, pPart) << "no part at '" << need.pszPath << "'";
            const C3DObject* pObject = pPart->GetObjectAt(need.nObject);
            ASSERT_NE(nullptr, pObject) << "no object " << need.nObject << " on '" << need.pszPath << "'";
            if (need.need == kBillboard) {
                EXPECT_TRUE(pObject->m_bBillboard) << pObject->GetName();
            }
            if (need.need == kAnimated) {
                ASSERT_NE(nullptr, pObject->GetModel()) << pObject->GetName();
                EXPECT_GE(pObject->GetModel()->GetFrameCount(), 2) << pObject->GetName();
                // Blended frames pass through the device's shared PNT1 buffer
                // (8192 vertices by default in the game's 3D settings).
                EXPECT_LE(pObject->GetModel()->GetVerticesPerFrame(), 8192) << pObject->GetName();
            }
            if (need.need == kDynamic) {
                EXPECT_TRUE(pObject->m_fValue == 0.0f || pObject->m_fValue == 1.0f)
                    << pObject->GetName() << " makes no body (VALUE " << pObject->m_fValue << ")";
            }
        }
    }
}

TEST_F(ElementLibrary, PartsTheRulesKnowByNameExistAndTheBallsAreBalls)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(s_pScene->Loaded());
    M3DOMScene* pTemplates = s_pScene->Templates();
    for (const char* pszName : kPartsByName) EXPECT_NE(nullptr, pTemplates->FindByName(pszName)) << pszName;
    int nScissorBlades = 0, nNails = 0;
    s_pScene->ForEachTemplate([&](M3DOMNode* pElement) {
        const std::string name = pElement->GetName();
        // A ball's name starts with "tmo_ball_" and only balls' names do.
        const bool bBallCode = (pElement->m_nID >= 13 && pElement->m_nID <= 18) || pElement->m_nID == 79;
        EXPECT_EQ(bBallCode, name.rfind("tmo_ball_", 0) == 0) << name;
        CElementScene::ForEachNode(pElement, [&](M3DOMNode* pNode) {
            const std::string part = pNode->GetName();
            if (part.find("tmo_rope_scissors_") != std::string::npos) ++nScissorBlades;
            if (part.find("_nail") != std::string::npos) {
                ++nNails;
                EXPECT_NE(nullptr, pNode->FindTag("Pike")) << part << " has no point";
            }
        });
    });
    EXPECT_EQ(2, nScissorBlades);
    EXPECT_EQ(2, nNails) << "the hammer's nail and the standing nail";
}

TEST_F(ElementLibrary, EveryTemplateCarriesItsCapabilitiesAndGearsTheirTeeth)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(s_pScene->Loaded());
    std::set<std::string> names;
    s_pScene->ForEachTemplate([&](M3DOMNode* pElement) {
        const std::string name = pElement->GetName();
        EXPECT_TRUE(names.insert(name).second) << name << " is defined twice";
        if (name == "tmo_power_plug") return; // the game frame's cable plug, no element
        const bool bDummy = name.find("_dummy") != std::string::npos;
        EXPECT_EQ(bDummy, pElement->m_nValB == 0) << name << " BITS " << pElement->m_nValB;
        // Switchable elements are those the switching rules handle.
        static const std::set<int> kSwitchable = {12, 33, 44, 48, 49, 51, 52, 60, 62, 74, 76, 77, 78};
        const bool bSwitchable = (pElement->m_nValB & 0x10) != 0;
        const bool bExpected = kSwitchable.count(pElement->m_nID) || name.rfind("tmo_candle", 0) == 0 ||
                               name == "tmo_pipe_ventil";
        EXPECT_EQ(bExpected, bSwitchable) << name;
    });
    M3DOMNode* pGear = s_pScene->Templates()->FindByName("tmo_belt_gear");
    ASSERT_NE(nullptr, pGear);
    EXPECT_GT(pGear->m_nValN, 0) << "the tooth count";
    EXPECT_GT(pGear->m_fValF, 0.0f) << "the belt radius";
    // Every node that carries a Wheel tag has its belt radius as its state.
    s_pScene->ForEachTemplate([&](M3DOMNode* pElement) {
        CElementScene::ForEachNode(pElement, [&](M3DOMNode* pNode) {
            for (int i = 0; i < pNode->GetObjectCount(); ++i) {
                C3DObject* pObject = pNode->GetObjectAt(i);
                for (int t = 0; t < pObject->GetTagCount(); ++t) {
                    const C3DObjectTag* pTag = pObject->GetTag(t);
                    if (pTag->pKind && pTag->pKind->GetCode() == kWheel) {
                        EXPECT_GT(pNode->m_fValF, 0.0f) << pElement->GetName() << "/" << pNode->GetName();
                    }
                }
            }
        });
    });
}

TEST_F(ElementLibrary, CollisionVolumesAreFiniteNonEmptyAndInsideTheModel)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(s_pScene->Loaded());
    int nModels = 0;
    s_pScene->ForEachTemplate([&](M3DOMNode* pElement) {
        CElementScene::ForEachNode(pElement, [&](M3DOMNode* pNode) {
            for (int i = 0; i < pNode->GetObjectCount(); ++i) {
                const CModel* pModel = pNode->GetObjectAt(i)->GetModel();
                if (!pModel) continue;
                ++nModels;
                SCOPED_TRACE(std::string(pElement->GetName()) + " / " + pNode->GetObjectAt(i)->GetName());
                ExpectVolumesInsideTheModel(*pModel);
            }
        });
    });
    EXPECT_GT(nModels, 150);
}

// Every undirected edge of a closed mesh is walked as often one way as the
// other (vertices welded by position, as the shadow volume welds them).
TEST_F(ElementLibrary, EveryLibraryModelIsClosed)
{
    SKIP_WITHOUT_RUN_DATA();
    namespace fs = std::filesystem;
    int nChecked = 0;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(testsupport::RunDir()) / "data" / "models")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("el_", 0) != 0) continue;
        SCOPED_TRACE(name);
        const std::string bytes = testsupport::ReadFileBytes(entry.path().string());
        CModelFileData data;
        std::string error;
        ASSERT_TRUE(
            ParseModelFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &data, &error))
            << error;
        EXPECT_EQ(0, testsupport::CountOpenEdges(data)) << "open edges";
        ++nChecked;
    }
    EXPECT_GT(nChecked, 150);
}

// A part of an element moves with it: every node below an element's root is
// placed relative to its parent (a node without POSREL would stay at the
// board's origin wherever the element is put).
TEST_F(ElementLibrary, EveryPartOfAnElementIsPlacedRelativeToIt)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(s_pScene->Loaded());
    std::function<void(const M3DOMNode*, const std::string&)> walk = [&](const M3DOMNode* pNode,
                                                                         const std::string& element) {
        for (int i = 0; i < pNode->GetChildCount(); ++i) {
            const M3DOMNode* pChild = pNode->GetChild(i);
            EXPECT_TRUE(pChild->m_bRelativePosition) << pChild->GetName() << " of " << element;
            walk(pChild, element);
        }
    };
    s_pScene->ForEachTemplate([&](M3DOMNode* pElement) { walk(pElement, pElement->GetName()); });
}

// The editor turns a seesaw by turning its lever (the first part): that angle
// only counts when the lever's rotation is relative to the seesaw, else the
// turned seesaw looks and runs as an untouched one.
TEST_F(ElementLibrary, TheSeesawsLeverIsTurnedRelativeToItsTrestle)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(s_pScene->Loaded());
    M3DOMNode* pSeesaw = s_pScene->Templates()->FindByName("tmo_rope_seesaw");
    ASSERT_NE(nullptr, pSeesaw);
    ASSERT_GT(pSeesaw->GetChildCount(), 0);
    EXPECT_TRUE(pSeesaw->GetChild(0)->m_bRelativeRotation);
}

// The cannon moves its ball out of the barrel and shoots it at the ball's
// VELOCITY, and the rocket is pushed by its launcher with the rocket's
// VELOCITY: without one the ball never leaves the barrel and the rocket
// drops off its rail.
TEST_F(ElementLibrary, TheCannonBallAndTheRocketHaveALaunchSpeed)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(s_pScene->Loaded());
    for (const char* pszName : {"tmo_heat_cannon_ball", "tmo_heat_rocket_rocket"}) {
        M3DOMNode* pPart = s_pScene->Templates()->FindByName(pszName);
        ASSERT_NE(nullptr, pPart) << pszName;
        EXPECT_GT(pPart->m_fVelocity, 0.0f) << pszName;
    }
}
