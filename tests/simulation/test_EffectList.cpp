// The effect list: flag cloths with their shaders, stepped together, drawn
// once per shader pass, removed one by one or all at once.
#include <gtest/gtest.h>

#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "simulation/CEffectList.h"

namespace {

class EffectListTest : public ::testing::Test {
protected:
    // Every test starts with a recording device and a "flag" shader of two empty passes; the
    // record is cleared last, so only a test's own draws are counted.
    void SetUp() override
    {
        ASSERT_EQ(1, m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 512, 64, 64, nullptr, 0));
        m_shaders.SetDevice(&m_device);
        // sizeof less one leaves out the closing null, so only the text itself is parsed.
        const char kShaders[] = "flag {\r\npass {\r\n}\r\npass {\r\n}\r\n}\r\n";
        m_shaders.LoadFromText(kShaders, sizeof(kShaders) - 1, nullptr);
        m_pShader = m_shaders.FindShader("flag");
        ASSERT_NE(nullptr, m_pShader);
        m_device.ClearRecord();
    }

    CRenderDeviceRecording m_device;
    CShaderHandler m_shaders;
    CShader* m_pShader = nullptr;
    // Cloths keep the address of this gravity, so it has to outlive every list that uses it, as
    // the fixture does.
    float m_fGravity = -9.81f;
};

} // namespace

TEST_F(EffectListTest, AddsSevenBySevenFlagsBoundToTheGravity)
{
    CEffectList list;
    CEffectListEntry* pEntry = list.AddCloth(CVector3(1, 2, 0), m_pShader, &m_fGravity);
    ASSERT_NE(nullptr, pEntry);
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ(m_pShader, pEntry->pShader);
    EXPECT_EQ(1, pEntry->bActive);
    ASSERT_NE(nullptr, pEntry->pCloth);
    // 49 particles, seven by seven, 0.07 apart; the last one, 48, sits at the y of the given
    // place, 2.
    EXPECT_EQ(49, pEntry->pCloth->GetParticleCount());
    EXPECT_FLOAT_EQ(0.07f, pEntry->pCloth->GetSpacing());
    EXPECT_FLOAT_EQ(2.0f, pEntry->pCloth->GetParticle(48)->vPosition.y);

    // Stepping moves the free cloth down; without gravity it would stay put.
    const float fBefore = pEntry->pCloth->GetParticle(10)->vPosition.y;
    for (int i = 0; i < 10; ++i) list.Step(0.01f);
    EXPECT_LT(pEntry->pCloth->GetParticle(10)->vPosition.y, fBefore);
}

TEST_F(EffectListTest, DrawsEachClothOncePerPassAndSkipsThoseWithoutShader)
{
    CEffectList list;
    list.AddCloth(CVector3(), m_pShader, &m_fGravity);
    CEffectListEntry* pBare = list.AddCloth(CVector3(1, 0, 0), nullptr, &m_fGravity);
    const float fBefore = pBare->pCloth->GetParticle(10)->vPosition.y;
    list.Step(0.01f);
    EXPECT_LT(pBare->pCloth->GetParticle(10)->vPosition.y, fBefore) << "stepped, though never drawn";
    // Only the shaded cloth is drawn: two passes, each drawing both faces, make the four draws,
    // and the bare cloth adds none.
    EXPECT_EQ(1, list.Draw(&m_device, 0.5f));
    // Two passes, each cloth face twice.
    EXPECT_EQ(4u, m_device.GetDraws().size());
}

TEST_F(EffectListTest, RemovesOneOrAll)
{
    CEffectList list;
    CEffectListEntry* pA = list.AddCloth(CVector3(), m_pShader, &m_fGravity);
    CEffectListEntry* pB = list.AddCloth(CVector3(), m_pShader, &m_fGravity);
    // Remove returns 1 only for an entry still in the list; a second removal or a null entry
    // returns 0 and changes nothing.
    EXPECT_EQ(1, list.Remove(pA));
    EXPECT_EQ(0, list.Remove(pA)) << "no longer one of the list's";
    EXPECT_EQ(0, list.Remove(nullptr));
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ(pB, list.GetList().GetHead());
    // A cloth with neither shader nor gravity can still be added, and RemoveAll takes it along
    // with the rest; on an empty list Step and Draw run, and Draw returns 0.
    list.AddCloth(CVector3(), nullptr, nullptr);
    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    list.Step(0.01f);
    EXPECT_EQ(0, list.Draw(&m_device, 0.0f));
}
