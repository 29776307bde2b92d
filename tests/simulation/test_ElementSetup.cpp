// Element set-up and the preparation of a run: what each kind gets on its
// tags, that setting up again makes nothing twice, and what a run start
// prepares (sound channels, initial states, goals, wind cones, flames).
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "simulation/CConeAttachment.h"
#include "simulation/CElementSetup.h"
#include "simulation/ElementTestWorld.h"
#include "support/TestPaths.h"

using namespace elementtest;

namespace {

// Converts degrees to radians; for example, 30 * kDegree is about 0.5236, the value the cone
// angles are compared against.
constexpr float kDegree = 3.1415927f / 180.0f;

class ElementSetupTest : public ::testing::Test {
protected:
    ElementSetupTest() : m_dir("element_setup"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }

    // Returns FindTag's result unchanged. The tests dereference it straight away, so every name
    // used must exist on the template.
    C3DObjectTag* Tag(M3DOMNode* pElement, const char* pszName) { return pElement->FindTag(pszName); }

    // The first pass's diffuse colour of an object's shader.
    static std::vector<float> Colour(C3DObject* pObject)
    {
        // Yields an empty vector when the object, its shader or the shader's first pass is
        // missing. Each diffuse wave is evaluated at time 0, so animated colours are compared at
        // their starting value.
        CShaderPass* pPass = pObject && pObject->GetShader() ? pObject->GetShader()->GetPass(0) : nullptr;
        if (!pPass) return {};
        std::vector<float> colour;
        for (const CWaveValue& value : pPass->m_aDiffuse) colour.push_back(value.Evaluate(0.0f));
        return colour;
    }

    // Everything the set-up can make, placed once.
    void PlaceEveryKind()
    {
        const char* apTemplates[] = {"tmo_candle",       "tmo_heat_blowtorch", "tmo_heat_dynamite", "tmo_light_pocketlamp",
                                     "tmo_light_lens",   "tmo_magnet",         "tmo_wind_bellows",  "tmo_wind_fan",
                                     "tmo_windmill",     "tmo_wind_flag",      "tmo_flask",         "tmo_robot",
                                     "tmo_power_gravity", "tmo_zeppelin"};
        // The fourteen templates are spaced 0.5 apart from x = -3, the last landing at 3.5, so
        // none starts on top of another.
        float x = -3.0f;
        for (const char* pszTemplate : apTemplates) {
            ASSERT_NE(nullptr, m_world.Place(pszTemplate, x, 1.0f)) << pszTemplate;
            x += 0.5f;
        }
    }

    testsupport::CScratchDir m_dir;
    CElementWorld m_world;
};

TEST_F(ElementSetupTest, SettingUpTwiceMakesNoSecondEmitterConeOrCloth)
{
    // The counts are taken after the first set-up and must survive two more. Set-up has to
    // recognise what a tag already carries instead of making it again.
    PlaceEveryKind();
    Level()->SetupElements(m_world.Elements());
    const int nParticles = m_world.Particles().GetCount();
    const int nHelpers = Level()->GetHelpers().GetCount();
    const int nCloths = m_world.EffectList().GetCount();
    // Candle, blowtorch, dynamite, two fan winds, a windmill wind, the flask's steam.
    EXPECT_EQ(7, nParticles);
    // Lamp cone, two lens cones, two magnet cones, three wind attachments and the fan's second.
    EXPECT_EQ(9, nHelpers);
    // The single cloth is the wind flag's; the flag test below shows one effect entry for a flag
    // alone.
    EXPECT_EQ(1, nCloths);

    Level()->SetupElements(m_world.Elements());
    Level()->SetupElements(m_world.Elements());
    EXPECT_EQ(nParticles, m_world.Particles().GetCount());
    EXPECT_EQ(nHelpers, Level()->GetHelpers().GetCount());
    EXPECT_EQ(nCloths, m_world.EffectList().GetCount());
}

TEST_F(ElementSetupTest, FlamesBurnByTheirStateAndCandlesCarryTheirLight)
{
    M3DOMNode* pCandle = m_world.Place("tmo_candle", 0.0f, 0.0f);
    M3DOMNode* pTorch = m_world.Place("tmo_heat_blowtorch", 1.0f, 0.0f);
    M3DOMNode* pDynamite = m_world.Place("tmo_heat_dynamite", 2.0f, 0.0f);
    Level()->SetupElements(m_world.Elements());

    C3DObjectTag* pHeat = Tag(pCandle, "Heat01");
    // The candle's Heat01 tag must already carry an emitter after set-up alone, before any run is
    // prepared.
    ASSERT_NE(nullptr, m_world.SlotEmitter(pHeat));
    EXPECT_EQ(1, m_world.SlotEmitter(pHeat)->IsActive()); // the candle burns (VALF 1)
    // The tag's two slots tie the flame together: pSlotA holds the particle-system entry and
    // pSlotB that entry's light cone.
    auto* pEntry = static_cast<CParticleSystemEntry*>(pHeat->pSlotA);
    EXPECT_EQ(pEntry->GetLightCone(), pHeat->pSlotB);
    EXPECT_TRUE(pCandle->GetObjectAt(1)->OwnsShader()); // the glow flickers in its own colour

    EXPECT_EQ(1, m_world.SlotEmitter(Tag(pTorch, "Heat01"))->IsActive());
    // The dynamite gets an emitter on its heat tag too, but it starts inactive, unlike the candle
    // and the torch.
    EXPECT_EQ(0, m_world.SlotEmitter(Tag(pDynamite, "Heat01"))->IsActive());
}

TEST_F(ElementSetupTest, LampsLensesAndMagnetsGetTheirCones)
{
    M3DOMNode* pLamp = m_world.Place("tmo_light_pocketlamp", 0.0f, 0.0f);
    M3DOMNode* pLens = m_world.Place("tmo_light_lens", 1.0f, 0.0f);
    M3DOMNode* pMagnet = m_world.Place("tmo_magnet", 2.0f, 0.0f);
    Level()->SetupElements(m_world.Elements());

    C3DObjectTag* pLight = Tag(pLamp, "Light01");
    // The lamp's cone is reached through its Light01 tag's pSlotB and resolved in the level's
    // helper list as a CLightCone.
    CLightCone* pCone = Level()->GetHelpers().Find<CLightCone>(pLight->pSlotB);
    ASSERT_NE(nullptr, pCone);
    EXPECT_FLOAT_EQ(0.3f, pCone->GetStrength());
    // Angles are held in radians, so the 30 degrees are converted and compared with a small
    // tolerance.
    EXPECT_NEAR(30.0f * kDegree, pCone->GetConeAngle(), 1e-6f);
    EXPECT_FLOAT_EQ(0.3f, pCone->GetAperture());
    EXPECT_NEAR(1.5f, pCone->GetRange(), 1e-5f);
    // The cone starts at the tag's world position, so set-up must run after the tag positions are
    // current.
    EXPECT_FLOAT_EQ(pLight->vWorldPosition.x, pCone->GetOrigin().x);
    EXPECT_NEAR(1.0f, pCone->GetDirection().x, 1e-6f); // along the tag

    C3DObjectTag* pLensLight = Tag(pLens, "Light01");
    // A lens gets two cones on one tag: pSlotA holds the back cone pointing along -x and pSlotB
    // the front cone along +x.
    CLightCone* pBack = Level()->GetHelpers().Find<CLightCone>(pLensLight->pSlotA);
    CLightCone* pFront = Level()->GetHelpers().Find<CLightCone>(pLensLight->pSlotB);
    ASSERT_NE(nullptr, pBack);
    ASSERT_NE(nullptr, pFront);
    EXPECT_NEAR(-1.0f, pBack->GetDirection().x, 1e-6f);
    EXPECT_NEAR(1.0f, pFront->GetDirection().x, 1e-6f);
    // The beams start dim red in shaders of their own.
    EXPECT_EQ((std::vector<float>{0.2f, 0.05f, 0.05f, 1.0f}), Colour(pLens->GetObjectAt(2)));
    EXPECT_TRUE(pLens->GetObjectAt(3)->OwnsShader());

    // Both magnet poles get identical cones, each anchored at its own tag: strength 0.15, 25
    // degrees, range 2.
    for (const char* pszPole : {"Magnetic01", "Magnetic02"}) {
        CLightCone* pPole = Level()->GetHelpers().Find<CLightCone>(Tag(pMagnet, pszPole)->pSlotB);
        ASSERT_NE(nullptr, pPole) << pszPole;
        EXPECT_FLOAT_EQ(0.15f, pPole->GetStrength());
        EXPECT_NEAR(25.0f * kDegree, pPole->GetConeAngle(), 1e-6f);
        EXPECT_NEAR(2.0f, pPole->GetRange(), 1e-5f);
        EXPECT_FLOAT_EQ(Tag(pMagnet, pszPole)->vWorldPosition.x, pPole->GetOrigin().x);
    }
}

TEST_F(ElementSetupTest, WindMakersGetConeAttachmentsAndWind)
{
    const struct {
        const char* pszTemplate;
        float afLength[2];
        float afRange[2];
        int nEffects;
    } aCases[] = {
        {"tmo_wind_bellows", {0.5f, -1.0f}, {0.0f, -1.0f}, 0},
        {"tmo_wind_fan", {0.4f, 0.2f}, {2.0f, 2.0f}, 2},
        {"tmo_windmill", {1.5f, -1.0f}, {0.0f, -1.0f}, 1},
    };
    for (const auto& c : aCases) {
        M3DOMNode* pElement = m_world.Place(c.pszTemplate, 0.0f, 0.0f);
        // CElementSetup is driven on the single element directly rather than through the level's
        // SetupElements.
        CElementSetup(*Level()).SetupElement(pElement);
        int nEffects = 0;
        for (int i = 0; i < 2; ++i) {
            C3DObjectTag* pWind = pElement->GetTagOfKind(CTIMLevel::kTagWind, i);
            CConeAttachment* pAttachment = Level()->GetHelpers().Find<CConeAttachment>(pWind->pSlotB);
            // Emitters are counted before the early continue, so a tag without an attachment still
            // adds to nEffects. The bellows has none, the windmill one and the fan two.
            nEffects += m_world.SlotEmitter(pWind) != nullptr;
            if (c.afLength[i] < 0.0f) {
                EXPECT_EQ(nullptr, pWind->pSlotB) << c.pszTemplate;
                continue;
            }
            ASSERT_NE(nullptr, pAttachment) << c.pszTemplate << " " << i;
            EXPECT_FLOAT_EQ(CConeAttachment::kStrength, pAttachment->GetCone().GetStrength());
            EXPECT_NEAR(15.0f * kDegree, pAttachment->GetCone().GetConeAngle(), 1e-6f);
            EXPECT_FLOAT_EQ(c.afLength[i], pAttachment->GetCone().GetAperture());
            EXPECT_NEAR(c.afRange[i], pAttachment->GetCone().GetRange(), 1e-5f);
            EXPECT_FLOAT_EQ(pWind->vWorldPosition.y, pAttachment->GetCone().GetOrigin().y);
        }
        EXPECT_EQ(c.nEffects, nEffects) << c.pszTemplate;
        // Each case's element is deleted so the next case starts from a level holding only its own
        // element.
        Level()->DeleteElement(pElement);
    }
    // The fan's first wind rises from 0.6 above its tag.
    M3DOMNode* pFan = m_world.Place("tmo_wind_fan", 0.0f, 0.0f);
    CElementSetup(*Level()).SetupElement(pFan);
    C3DObjectTag* pFirst = pFan->GetTagOfKind(CTIMLevel::kTagWind, 0);
    // Unlike its tag's cone, the fan's first emitter sits 0.6 higher than the tag.
    EXPECT_NEAR(pFirst->vWorldPosition.y + 0.6f, m_world.SlotEmitter(pFirst)->GetPosition().y, 1e-6f);
}

TEST_F(ElementSetupTest, FlagClothSettlesAndGoesWithItsElement)
{
    M3DOMNode* pFlag = m_world.Place("tmo_wind_flag", 0.0f, 0.0f);
    CElementSetup(*Level()).SetupElement(pFlag);
    ASSERT_EQ(1, m_world.EffectList().GetCount());
    // The flag's only effect entry is the head of the list, and the Flag tag's pSlotA points back
    // to it.
    CEffectListEntry* pEntry = m_world.EffectList().GetList().GetHead();
    EXPECT_EQ(pEntry, Tag(pFlag, "Flag")->pSlotA);
    ASSERT_NE(nullptr, pEntry->pCloth);
    // Settled under the world's gravity: the top row's free corner has sagged.
    EXPECT_LT(pEntry->pCloth->GetParticle(48)->vPosition.y, Tag(pFlag, "Flag")->vWorldPosition.y - 0.01f);

    // Deleting the element must drop its effect entry and report exactly one cloth removal to the
    // host.
    Level()->DeleteElement(pFlag);
    EXPECT_EQ(0, m_world.EffectList().GetCount());
    EXPECT_EQ(1, m_world.Host().m_nClothRemoved);
}

TEST_F(ElementSetupTest, SwitchableElementsShowTheirState)
{
    M3DOMNode* pRobot = m_world.Place("tmo_robot", 0.0f, 0.0f);
    M3DOMNode* pGravity = m_world.Place("tmo_power_gravity", 1.0f, 0.0f);
    M3DOMNode* pLamp = m_world.Place("tmo_light_pocketlamp", 2.0f, 0.0f);
    M3DOMNode* pZeppelin = m_world.Place("tmo_zeppelin", 3.0f, 0.0f);
    // Only the zeppelin is switched on here; the robot and the lamp show their on look from their
    // placed state.
    pZeppelin->m_fValF = 1.0f;
    Level()->SetupElements(m_world.Elements());
    CShaderHandler* pShaders = m_world.Scene()->GetObjectList()->GetShaderHandler();
    EXPECT_EQ(pShaders->FindShader("robot_green"), pRobot->GetObjectAt(0)->GetShader());
    EXPECT_EQ(pShaders->FindShader("power_gravity_moon"), pGravity->GetObjectAt(1)->GetShader());
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.4f, 1.0f}), Colour(pLamp->GetObjectAt(1)));
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 0.8f, 1.0f}), Colour(pLamp->GetChild(0)->GetObjectAt(0)));
    // The propeller turns about the drive's direction.
    EXPECT_FLOAT_EQ(-30.0f, pZeppelin->GetChild(0)->m_vAngularVelocity.x);

    pRobot->m_fValF = 0.0f;
    pLamp->m_fValF = 0.0f;
    pZeppelin->m_fValF = 0.0f;
    // A second set-up reapplies shaders, colours and spin from the current m_fValF, so switching
    // an element off between set-ups is reflected.
    Level()->SetupElements(m_world.Elements());
    EXPECT_EQ(pShaders->FindShader("robot_red"), pRobot->GetObjectAt(0)->GetShader());
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}), Colour(pLamp->GetObjectAt(1)));
    // Switched off, the lamp's beam keeps an alpha of 0.3 while its colour goes to black.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 0.0f, 0.3f}), Colour(pLamp->GetChild(0)->GetObjectAt(0)));
    EXPECT_EQ(0.0f, pZeppelin->GetChild(0)->m_vAngularVelocity.Length());
    // A mirrored lamp's beam billboard points the other way.
    pLamp->m_vScal.x = -1.0f;
    CElementSetup(*Level()).SetupElement(pLamp);
    EXPECT_FLOAT_EQ(-0.6f, pLamp->GetObjectAt(1)->m_fBillboardWidth);
}

TEST_F(ElementSetupTest, ConnectionTagsOfWhatIsSetUpAreClearedAndNoOthers)
{
    // Between runs a connection value of 1 is a lock of the level's own
    // connection: setting up the bar or one new part keeps the others'.
    M3DOMNode* pPart = m_world.Place("tmo_hook", 0.0f, 0.0f);
    M3DOMNode* pOther = m_world.Place("tmo_hook", 1.0f, 0.0f);
    M3DOMNode* pEntry = m_world.Place("tmo_hook", 0.0f, 0.0f, m_world.Bar());
    for (M3DOMNode* pHook : {pPart, pOther, pEntry}) {
        Tag(pHook, "Rope01")->fValue = 1.0f;
        Tag(pHook, "Power01")->fValue = 7.0f;
        Tag(pHook, "Pipe01")->fValue = 2.0f; // steam pressure is no connection's
    }
    // Setting up the bar clears only the bar entry's Rope01 and Power01. Pipe01 keeps its 2, and
    // the placed parts keep their values.
    Level()->SetupElements(m_world.Bar());
    EXPECT_EQ(0.0f, Tag(pEntry, "Rope01")->fValue);
    EXPECT_EQ(0.0f, Tag(pEntry, "Power01")->fValue);
    EXPECT_EQ(2.0f, Tag(pEntry, "Pipe01")->fValue);
    EXPECT_EQ(1.0f, Tag(pPart, "Rope01")->fValue);
    // SetupElement on one part clears that part alone; pOther still holds its 1 and 7.
    Level()->SetupElement(pPart);
    EXPECT_EQ(0.0f, Tag(pPart, "Rope01")->fValue);
    EXPECT_EQ(0.0f, Tag(pPart, "Power01")->fValue);
    EXPECT_EQ(2.0f, Tag(pPart, "Pipe01")->fValue);
    EXPECT_EQ(1.0f, Tag(pOther, "Rope01")->fValue);
    EXPECT_EQ(7.0f, Tag(pOther, "Power01")->fValue);
    // A restore sets up all placed elements: every value starts at 0.
    Level()->SetupElements(m_world.Elements());
    EXPECT_EQ(0.0f, Tag(pOther, "Rope01")->fValue);
    EXPECT_EQ(0.0f, Tag(pOther, "Power01")->fValue);
}

TEST_F(ElementSetupTest, MissingPartsAreLoggedOncePerKind)
{
    // A zone model has no tags: as a pocket lamp it lacks its Light tag.
    M3DOMNode* pLamp = m_world.Place("tmo_zone", 0.0f, 0.0f);
    // Setting m_nID to 74 makes each zone be set up as a pocket lamp. Two such elements over three
    // set-ups give six chances to log the missing tag.
    pLamp->m_nID = 74;
    M3DOMNode* pOther = m_world.Place("tmo_zone", 1.0f, 0.0f);
    pOther->m_nID = 74;
    for (int i = 0; i < 3; ++i) Level()->SetupElements(m_world.Elements());
    const std::string log = m_world.LogText();
    const std::string line = "lacks tag 0 of kind 2";
    const size_t nFirst = log.find(line);
    ASSERT_NE(std::string::npos, nFirst);
    // Searching again from one past the first hit must find nothing, so the message appears
    // exactly once.
    EXPECT_EQ(std::string::npos, log.find(line, nFirst + 1));
    // With the tag missing, the lookup has no slot to follow: a null slot must resolve to no cone.
    EXPECT_EQ(nullptr, Level()->GetHelpers().Find<CLightCone>(nullptr));
}

// --- Preparing a run ----------------------------------------------------------------------------------

TEST_F(ElementSetupTest, PreparingARunHandsOutNoSoundChannel)
{
    PlaceEveryKind();
    Level()->SetupElements(m_world.Elements());
    // Channels are zeroed first, so any -1 afterwards was written by PrepareSimulation and not
    // left over.
    for (M3DOMNode* pElement : *m_world.Elements()) pElement->m_nSoundChannel = 0;
    Level()->PrepareSimulation();
    for (M3DOMNode* pElement : *m_world.Elements()) {
        // The robot (on) has started its looping sound on a channel of its own.
        if (pElement->m_nID == 12) {
            // Only this element, with ID 12, keeps a channel, and that channel must be exactly 3.
            EXPECT_EQ(3, pElement->m_nSoundChannel);
            continue;
        }
        EXPECT_EQ(-1, pElement->m_nSoundChannel) << pElement->GetName();
    }
    // The robot's loop must be the only sound started during preparation.
    EXPECT_EQ(std::vector<std::string>{"SOUND_FX_ROBOT"}, m_world.Sim().m_started);
}

TEST_F(ElementSetupTest, PreparingARunTakesStatesCountsGoalsAndBuildsThePhysics)
{
    M3DOMNode* pCandle = m_world.Place("tmo_candle", 0.0f, 0.0f);
    M3DOMNode* pTorch = m_world.Place("tmo_heat_blowtorch", 1.0f, 0.0f);
    M3DOMNode* pBall = m_world.Place("tmo_ball_billard", 2.0f, 0.0f);
    Level()->SetupElements(m_world.Elements());
    // Each of these is changed after set-up, so the expectations below show what PrepareSimulation
    // recounts, resets or captures itself.
    pCandle->m_nGoal = 1;
    pBall->m_pLinkedNode = pTorch;
    pBall->m_bTargetReached = 1;
    pTorch->m_fValF = 0.0f; // switched off since its set-up
    pBall->m_fValF = 2.0f;
    Level()->SetReachedCount(5);

    Level()->PrepareSimulation();
    EXPECT_EQ(2, Level()->GetGoalCount());
    // The stale reached count of 5 and the ball's target flag are reset to 0 at run start.
    EXPECT_EQ(0, Level()->GetReachedCount());
    EXPECT_EQ(0, pBall->m_bTargetReached);
    // Initial states are captured from m_fValF at preparation time: 1 for the candle, 2 for the
    // ball.
    EXPECT_EQ(1.0f, pCandle->m_fInitialState);
    EXPECT_EQ(2.0f, pBall->m_fInitialState);
    // The torch was switched off after set-up, and preparation brings its emitter in line with
    // that state.
    EXPECT_EQ(0, m_world.SlotEmitter(Tag(pTorch, "Heat01"))->IsActive());
    // The physics world is built exactly once per preparation, which gives the ball its body.
    EXPECT_EQ(1, m_world.Sim().m_nBuilds);
    EXPECT_NE(nullptr, pBall->GetBody());
}

TEST_F(ElementSetupTest, WindMakersAimTheirConesAndBendTheCandleFlames)
{
    M3DOMNode* pCandle = m_world.Place("tmo_candle", 0.0f, 0.0f);
    M3DOMNode* pBellows = m_world.Place("tmo_wind_bellows", -1.0f, 0.0f);
    M3DOMNode* pFan = m_world.Place("tmo_wind_fan", 1.0f, 0.0f);
    Level()->SetupElements(m_world.Elements());
    // Moved since the set-up: the run aims from where the tags are now.
    pBellows->m_vPos.y = 1.0f;
    // Refresh updates the tags' world positions after the move; without it the gust would still
    // aim from the old place.
    m_world.Scene()->Refresh();
    Level()->PrepareSimulation();

    C3DObjectTag* pBellowsWind = pBellows->GetTagOfKind(CTIMLevel::kTagWind, 0);
    CConeAttachment* pGust = Level()->GetHelpers().Find<CConeAttachment>(pBellowsWind->pSlotB);
    // A prepared run sets the bellows' gust strength to 0.1 and each fan wind to 0.3.
    EXPECT_FLOAT_EQ(0.1f, pGust->GetCone().GetStrength());
    EXPECT_FLOAT_EQ(1.0f, pGust->GetCone().GetOrigin().y);
    // The affector acts through the attachment's own cone rather than a copy of it.
    EXPECT_EQ(&pGust->GetCone(), pGust->GetAffector()->GetLightCone());
    for (int i = 0; i < 2; ++i) {
        CConeAttachment* pBlow =
            Level()->GetHelpers().Find<CConeAttachment>(pFan->GetTagOfKind(CTIMLevel::kTagWind, i)->pSlotB);
        EXPECT_FLOAT_EQ(0.3f, pBlow->GetCone().GetStrength()) << i;
    }
    // Both wind makers' affectors act on the candle's flame.
    CParticleEmitter* pFlame = m_world.SlotEmitter(Tag(pCandle, "Heat01"));
    EXPECT_EQ(2, pFlame->GetAffectorCount() - 2); // besides its gradient and jitter
    EXPECT_TRUE(pGust->GetAffector()->IsLinkedTo(pFlame));
    // A wind maker that goes unlinks its affector from the flame.
    Level()->DeleteElement(pBellows);
    // After the bellows is deleted, the flame keeps its two own affectors and one from the fan.
    EXPECT_EQ(3, pFlame->GetAffectorCount());
}

TEST_F(ElementSetupTest, PreparingAValveMarksAnOpenHandle)
{
    M3DOMNode* pOpen = m_world.Place("tmo_pipe_ventil", 0.0f, 0.0f);
    M3DOMNode* pShut = m_world.Place("tmo_pipe_ventil", 1.0f, 0.0f);
    // The first valve's handle is turned a quarter turn (pi/2) from its rest; preparation marks it
    // open with m_nValN = 1, and the unturned handle stays 0.
    pOpen->GetChild(0)->m_vRotRel.z = 1.5707964f;
    Level()->SetupElements(m_world.Elements());
    Level()->PrepareSimulation();
    EXPECT_EQ(1, pOpen->GetChild(0)->m_nValN);
    EXPECT_EQ(0, pShut->GetChild(0)->m_nValN);
}

} // namespace
