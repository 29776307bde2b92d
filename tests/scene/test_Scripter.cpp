// The scene scripter: templates, keys, CONNECT, the writer, modify-mode round
// trips and malformed (untrusted) scene texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/CViewportNull.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"
#include "test_SceneFixtures.h"

using scenetest::Crlf;
using scenetest::CSceneWorld;

namespace {

// Template text shared by several tests. The nested "elements" block holds the real tmo_ball (ID
// 4, COUNT 3, VALF 1.5) and tmo_pipe definitions. The later top-level tmo_ball blocks check that a
// first definition is not replaced and that NAME derives tmo_ball_big from it.
const char kTemplates[] = R"(// element templates
TEMPLATES
{
	3DO obj_ball
	{
		MODEL MDL_BALL
		SCAL 2, 2, 2
		RENDER_PASS_ID 1
	}
	elements
	{
		BKS 2
		tmo_ball
		{
			BKS 1
			ID 4
			VALF 1.5
			COUNT 3
			POSREL 2, 0, 0
			3DO obj_ball
			{
				POSREL 0, 0, 1
			}
		}
		tmo_pipe
		{
			BKS 1
			ID 9
			POSREL 2, 0, 0
			3DO pipe
			{
				MODEL MDL_PIPE
				SHADER shader_plain
				FRAME 0.5 0 1
				DYN_SHADOW
			}
		}
	}
	tmo_ball
	{
		ID 99
	}
	tmo_ball
	{
		NAME tmo_ball_big
		SCAL 3, 3, 3
	}
}
)";

// Each test gets a fresh CSceneWorld whose scripter reports to a null viewport, so quit requests
// and failure flags never carry over between tests.
class ScripterTest : public ::testing::Test {
protected:
    // The scripter keeps only the viewport's address. m_viewport is declared before m_world, so it
    // is built first and destroyed last, and outlives every use.
    ScripterTest() : m_world("scripter") { m_world.Scripter()->SetViewport(&m_viewport); }

    // The 6 is the count Read reports for kTemplates. ASSERT_EQ aborts only this helper, so
    // callers check for test failure through the normal gtest flow, and the log is printed on
    // mismatch.
    void ReadTemplates() { ASSERT_EQ(6, m_world.Read(Crlf(kTemplates))) << m_world.LogText(); }

    // FindByName on the main scene, so template nodes never match here.
    M3DOMNode* Top(const char* pszName) const { return m_world.Scene()->FindByName(pszName); }

    // Counts nodes below the root, so read templates and the root itself add nothing.
    int CountNodes() const { return m_world.Scene()->GetRoot()->CountDescendants(); }
    int CountObjects() const { return m_world.Scene()->GetObjectList()->GetCount(); }

    // Must stay declared above m_world so that it outlives the scripter that points to it.
    CViewportNull m_viewport;
    CSceneWorld m_world;
};

} // namespace

// Copying a template merges in layers: the template's values first, then its nested template
// objects with their own overrides, then the level block's keys on top.
TEST_F(ScripterTest, TemplatesAreCopiedWithLaterValuesOnTop)
{
    ReadTemplates();
    // A TEMPLATES block feeds the template scene, so the main scene is still empty after reading
    // it.
    EXPECT_EQ(0, CountNodes()) << "templates go to the template scene";
    const std::string level = R"(level
{
	tmo_ball
	{
		POS 1, 2, 3
		VALF 0.25
		3DO extra
		{
			ID 12
		}
	}
	tmo_ball_big
	{
	}
	tmo_pipe
	{
		POSREL ADD 1, 0, 0
	}
}
)";
    // The 4 matches the level node plus its three children.
    EXPECT_EQ(4, m_world.Read(Crlf(level)));
    EXPECT_FALSE(m_world.Scripter()->HasFailed());
    M3DOMNode* pLevel = Top("level");
    ASSERT_NE(nullptr, pLevel);
    EXPECT_EQ(nullptr, pLevel->GetParent()) << "top-level nodes have no parent";
    ASSERT_EQ(3, pLevel->GetChildCount());

    // Found nested in the template tree; the first definition wins over the later "ID 99".
    M3DOMNode* pBall = pLevel->GetChild(0);
    EXPECT_STREQ("tmo_ball", pBall->GetName());
    // ID 4 comes from the first tmo_ball found nested under "elements"; the later top-level
    // "tmo_ball { ID 99 }" does not replace it.
    EXPECT_EQ(4, pBall->m_nID);
    EXPECT_EQ(1, pBall->m_nBks);
    EXPECT_EQ(3, pBall->m_nCount);
    EXPECT_EQ(0.25f, pBall->m_fValF) << "the later block overrides";
    EXPECT_EQ(CVector3(1, 2, 3), pBall->m_vPos);
    EXPECT_EQ(0, pBall->m_bRelativePosition) << "POS clears the relative flag";
    EXPECT_EQ(pLevel, pBall->GetParent());
    // Two objects: obj_ball copied from the template, then "extra" appended by the level block.
    ASSERT_EQ(2, pBall->GetObjectCount());
    const C3DObject* pObject = pBall->GetObjectAt(0);
    EXPECT_STREQ("obj_ball", pObject->GetName());
    EXPECT_NE(nullptr, pObject->GetModel()) << "model from the template object";
    EXPECT_EQ(CVector3(2, 2, 2), pObject->m_vScal);
    EXPECT_EQ(1, pObject->m_nLayer);
    // obj_ball's template sets no POSREL, so the 0, 0, 1 comes from the template node's inline 3DO
    // block.
    EXPECT_EQ(CVector3(0, 0, 1), pObject->m_vPosRel) << "the template node's own value on top";
    EXPECT_EQ(pBall, pObject->GetOwner());
    EXPECT_STREQ("extra", pBall->GetObjectAt(1)->GetName());
    EXPECT_EQ(12, pBall->GetObjectAt(1)->m_nId);
    EXPECT_EQ(nullptr, pBall->GetObjectAt(1)->GetModel());

    // NAME derives a new template from an existing one.
    M3DOMNode* pBig = pLevel->GetChild(1);
    EXPECT_STREQ("tmo_ball_big", pBig->GetName());
    EXPECT_EQ(4, pBig->m_nID);
    EXPECT_EQ(CVector3(3, 3, 3), pBig->m_vScal);
    // tmo_ball_big inherits tmo_ball's single object. "extra" belonged only to the level's
    // tmo_ball instance.
    EXPECT_EQ(1, pBig->GetObjectCount());

    // ADD adds to the template's offset.
    M3DOMNode* pPipe = pLevel->GetChild(2);
    // Worked example: the template POSREL 2, 0, 0 plus ADD 1, 0, 0 gives 3, 0, 0. The target
    // offset follows the same value.
    EXPECT_EQ(CVector3(3, 0, 0), pPipe->m_vPosRel);
    EXPECT_EQ(CVector3(3, 0, 0), pPipe->m_vTargetPosRel);
    EXPECT_EQ(1, pPipe->m_bRelativePosition);
    const C3DObject* pPipeObject = pPipe->GetObjectAt(0);
    ASSERT_NE(nullptr, pPipeObject);
    // The pipe object reports two tags and a shader. FRAME 0.5 0 1 sets the blend to 0.5 and the
    // end frame to 1, and DYN_SHADOW sets the dynamic shadow flag.
    EXPECT_EQ(2, pPipeObject->GetTagCount());
    EXPECT_NE(nullptr, pPipeObject->GetShader());
    EXPECT_EQ(0.5f, pPipeObject->m_fFrameBlend);
    EXPECT_EQ(1, pPipeObject->m_nFrameEnd);
    EXPECT_EQ(1, pPipeObject->m_bDynamicShadow);
}

// Reads one node with every plain key. UNKNOWN_KEY and STRANGE are skipped without stopping the
// read, as shown by ID 8 being read after STRANGE.
TEST_F(ScripterTest, NodeAndObjectKeys)
{
    const std::string text = R"(node
{
	ID 5
	BKS 3
	VALN -2
	VELOCITY 1.5
	ROTREL xyz 0.5, 0, 0
	ROT xyz 0, 1, 0
	SCAL 1, 2, 3
	GOAL 1
	COUNT 4
	TAGSNAP 1
	CONNECTED_TO 2
	FIXED 1
	UNLOCKED 1
	UNKNOWN_KEY 17
	3DO thing
	{
		MODEL BILLBOARD 2 3
		ROT xyz 0.1, 0.2, 0.3
		SCAL -1, 1, 1
		SV_LEN 0.5
		NO_SHADOW
		VISIBLE 0
		HIT 0
		VALUE 4
		ZENABLE 0
		RENDER_PASS_ID 2
		STRANGE
		ID 8
	}
}
)";
    // Read reports one node here. The object block adds no node.
    EXPECT_EQ(1, m_world.Read(Crlf(text)));
    M3DOMNode* pNode = Top("node");
    ASSERT_NE(nullptr, pNode);
    EXPECT_EQ(5, pNode->m_nID);
    EXPECT_EQ(3, pNode->m_nBks);
    EXPECT_EQ(-2, pNode->m_nValN);
    EXPECT_EQ(1.5f, pNode->m_fVelocity);
    EXPECT_EQ(CVector3(0.5f, 0, 0), pNode->m_vRotRel);
    // ROTREL set the relative flag first, and the later absolute ROT left it at 1.
    EXPECT_EQ(1, pNode->m_bRelativeRotation) << "ROT leaves the relative flag as it was";
    EXPECT_EQ(CVector3(0, 1, 0), pNode->m_vRot);
    EXPECT_EQ(CVector3(1, 2, 3), pNode->m_vScal);
    EXPECT_EQ(1, pNode->m_nGoal);
    EXPECT_EQ(4, pNode->m_nCount);
    EXPECT_EQ(1, pNode->m_nTagSnap);
    EXPECT_EQ(2, pNode->m_nConnectedTo);
    EXPECT_EQ(1, pNode->m_nFixed);
    EXPECT_EQ(1, pNode->m_nUnlocked);
    const C3DObject* pObject = pNode->GetObjectAt(0);
    ASSERT_NE(nullptr, pObject);
    // MODEL BILLBOARD takes a width and a height instead of a model name, here 2 and 3.
    EXPECT_EQ(1, pObject->m_bBillboard);
    EXPECT_EQ(2.0f, pObject->m_fBillboardWidth);
    EXPECT_EQ(3.0f, pObject->m_fBillboardHeight);
    EXPECT_EQ(CVector3(0.1f, 0.2f, 0.3f), pObject->m_vRot);
    EXPECT_EQ(CVector3(-1, 1, 1), pObject->m_vScal);
    EXPECT_EQ(0.5f, pObject->m_fShadowLength);
    EXPECT_EQ(0, pObject->m_bCastsShadow);
    EXPECT_EQ(0, pObject->m_bVisible);
    EXPECT_EQ(0, pObject->m_bPickable);
    EXPECT_EQ(4.0f, pObject->m_fValue);
    EXPECT_EQ(0, pObject->m_bDepthTest);
    EXPECT_EQ(2, pObject->m_nLayer);
    // ID 8 comes after the unknown STRANGE line, so reading went on past it.
    EXPECT_EQ(8, pObject->m_nId);
}

// BITS reads an eight-character field of 0s and 1s into m_nValB. VALB 77 sets a start value first,
// so a case that fails keeps 77. For example, "10000001" gives 128 + 1 = 129.
TEST_F(ScripterTest, BitFields)
{
    struct SCase {
        const char* pszValue;
        int nExpected;
        const char* pszLogged; // null: nothing logged
    };
    // Each row gives the exact log text expected for that case alone. A null pointer means the
    // read logs nothing.
    const SCase aCases[] = {
        {"10000001", 129, nullptr},
        {"01000000", 64, nullptr},
        {"1000000", 77, "M3DOMScripter::AddScriptMOs - ERROR: while getting a 8 bit field\n"},
        {"10x00001", 129, "M3DOMScripter::AddScriptMOs - ERROR: 72 is not a bit\n"},
        {"}", 77, "M3DOMScripter::AddScriptMOs - ERROR: no bit field\n"},
    };
    int nNode = 0;
    for (const SCase& c : aCases) {
        const std::string name = "bits" + std::to_string(nNode++);
        const std::string before = m_world.LogText();
        // The "}" case is the block's own closing brace given as the value, so no second brace is
        // appended.
        m_world.Read(name + " {\r\nVALB 77\r\nBITS " + c.pszValue +
                     (std::string(c.pszValue) == "}" ? "\r\n" : "\r\n}\r\n"));
        M3DOMNode* pNode = Top(name.c_str());
        ASSERT_NE(nullptr, pNode) << c.pszValue;
        EXPECT_EQ(c.nExpected, pNode->m_nValB) << c.pszValue;
        // Only the log added by this read is compared, by cutting off the text that was there
        // before.
        const std::string logged = m_world.LogText().substr(before.size());
        EXPECT_EQ(c.pszLogged ? std::string(c.pszLogged) : std::string(), logged) << c.pszValue;
    }
}

// "POSREL CONNECT A path B" moves the node so that its tag A meets tag B of the node at path,
// which is relative to the node's parent here.
TEST_F(ScripterTest, ConnectPlacesTwoTagsTogether)
{
    const std::string text = R"(level
{
	POS 5, 1, 0
	first
	{
		POSREL 0, 0, 0
		3DO pipe
		{
			MODEL MDL_PIPE
		}
	}
	second
	{
		SCAL 2, 2, 2
		3DO pipe
		{
			MODEL MDL_PIPE
		}
		POSREL CONNECT Pipe_in ../first Pipe_out
	}
	third
	{
		3DO pipe
		{
			MODEL MDL_PIPE
		}
		POSREL CONNECT Pipe_in ../nothing Pipe_out
		ID 5
	}
	fourth
	{
		POSREL CONNECT NoSuchTag ../first Pipe_out
	}
}
)";
    m_world.Read(Crlf(text));
    EXPECT_FALSE(m_world.Scripter()->HasFailed());
    M3DOMNode* pLevel = Top("level");
    ASSERT_NE(nullptr, pLevel);
    M3DOMNode* pFirst = pLevel->FindByName("first");
    M3DOMNode* pSecond = pLevel->FindByName("second");
    // World positions of tags are only compared after Refresh, which brings the scene's placement
    // up to date.
    m_world.Scene()->Refresh();
    const C3DObjectTag* pOut = pFirst->FindTag("Pipe_out");
    const C3DObjectTag* pIn = pSecond->FindTag("Pipe_in");
    ASSERT_NE(nullptr, pOut);
    ASSERT_NE(nullptr, pIn);
    EXPECT_NEAR(pOut->vWorldPosition.x, pIn->vWorldPosition.x, 1e-5f);
    EXPECT_NEAR(pOut->vWorldPosition.y, pIn->vWorldPosition.y, 1e-5f);
    EXPECT_NEAR(pOut->vWorldPosition.z, pIn->vWorldPosition.z, 1e-5f);
    // The level sits at x = 5, and first's Pipe_out is expected at x = 6.
    EXPECT_NEAR(6.0f, pOut->vWorldPosition.x, 1e-5f);
    EXPECT_EQ(1, pSecond->m_bRelativePosition);
    EXPECT_EQ(pSecond->m_vPosRel, pSecond->m_vTargetPosRel);

    // An unresolvable path is logged and ignored; reading goes on.
    M3DOMNode* pThird = pLevel->FindByName("third");
    EXPECT_EQ(5, pThird->m_nID);
    // After the path fails, POSREL stays zero, and the ID 5 that follows is still read.
    EXPECT_EQ(CVector3(0, 0, 0), pThird->m_vPosRel);
    const std::string log = m_world.LogText();
    EXPECT_NE(std::string::npos,
              log.find("M3DOMScripter::AddScriptMOs - ERROR: CONNECT path not found: ../nothing\n"));
    // A missing first tag: the node's own position meets the tag.
    EXPECT_NE(std::string::npos,
              log.find("M3DOMScripter::AddScriptMOs - ERROR: Tag after CONNECT not found: NoSuchTag\n"));
    // fourth has no objects, so its own position is placed on first's Pipe_out.
    EXPECT_NEAR(pOut->vWorldPosition.x, pLevel->FindByName("fourth")->m_vPos.x, 1e-5f);
}

// The writer emits keys whose values differ from the template copy. The text shows %f style for
// VALF and a short form for vector components (0.25 as "0.25000", whole numbers bare).
TEST_F(ScripterTest, WriterFormatsNumbersAndWritesWhatDiffersFromTheTemplate)
{
    ReadTemplates();
    m_world.Read("level\r\n{\r\ntmo_ball\r\n{\r\n}\r\nplain\r\n{\r\n}\r\n}\r\n");
    M3DOMNode* pLevel = Top("level");
    ASSERT_NE(nullptr, pLevel);
    ASSERT_EQ(2, pLevel->GetChildCount());
    M3DOMNode* pBall = pLevel->GetChild(0);
    M3DOMNode* pPlain = pLevel->GetChild(1);
    pPlain->m_vPos = CVector3(0.25f, 1.0f, -2.0f);
    pPlain->m_fValF = 0.5f;
    pPlain->m_nConnectedTo = 3;
    pBall->m_nCount = 1;   // the default, but the template says 3
    pBall->m_fValF = 0.0f; // likewise
    pBall->GetObjectAt(0)->m_vPosRel = CVector3(0, 0, 0);
    // VALF and COUNT are written for tmo_ball even though they hold default values, because the
    // template gives 1.5 and 3. The object's POSREL 0, 0, 0 is written because the template gives
    // 0, 0, 1.
    const std::string expected = "level\r\n"
                                 "{\r\n"
                                 "\ttmo_ball\r\n"
                                 "\t{\r\n"
                                 "\t\tPOSREL 2, 0, 0\r\n"
                                 "\t\tVALF 0.000000\r\n"
                                 "\t\tCOUNT 1\r\n"
                                 "\t\t3DO obj_ball\r\n"
                                 "\t\t{\r\n"
                                 "\t\t\tPOSREL 0, 0, 0\r\n"
                                 "\t\t}\r\n"
                                 "\t}\r\n"
                                 "\tplain\r\n"
                                 "\t{\r\n"
                                 "\t\tPOS 0.25000, 1, -2\r\n"
                                 "\t\tVALF 0.500000\r\n"
                                 "\t\tCONNECTED_TO 3\r\n"
                                 "\t}\r\n"
                                 "}\r\n";
    EXPECT_EQ(expected, m_world.Write(pLevel));
}

// Writes the level, reads the text back under a fresh parent in modify mode, and compares. A
// second modify read must update the copy in place rather than add to it.
TEST_F(ScripterTest, ModifyModeRoundTripGivesAnIdenticalTreeAndASecondReadCreatesNothing)
{
    ReadTemplates();
    const std::string level = R"(level
{
	tmo_ball
	{
		POS 1, 2, 3
		VALF 0.25
		BITS 10100000
	}
	tmo_pipe
	{
		POSREL 0.5, 0, -1
		ROTREL xyz 0, 0, 1.25
		GOAL 1
		FIXED 1
	}
	group
	{
		tmo_ball
		{
			COUNT 1
			UNLOCKED 1
		}
	}
}
)";
    m_world.Read(Crlf(level));
    M3DOMNode* pLevel = Top("level");
    ASSERT_NE(nullptr, pLevel);
    pLevel->GetChild(0)->GetObjectAt(0)->m_vPosRel = CVector3(0, 0, 0);
    pLevel->GetChild(1)->GetObjectAt(0)->m_vScal = CVector3(-1, 1, 1);
    pLevel->GetChild(1)->GetObjectAt(0)->m_nId = 3;
    // The changes made above (a POSREL reset to zero, a mirrored scale, an object ID) exist only
    // in memory, so the written text must carry them.
    const std::string written = m_world.Write(pLevel);

    M3DOMNode* pRestored = m_world.Scene()->CreateNode("restored");
    m_world.Scene()->GetRoot()->AddChild(pRestored);
    // The 5 matches level, tmo_ball, tmo_pipe, group and the nested tmo_ball.
    EXPECT_EQ(5, m_world.Read(written, pRestored, M3DOMScripter::kModeModify));
    ASSERT_EQ(1, pRestored->GetChildCount());
    M3DOMNode* pCopy = pRestored->GetChild(0);
    EXPECT_EQ(written, m_world.Write(pCopy));
    EXPECT_EQ(0, pCopy->GetChild(0)->GetObjectAt(0)->m_vPosRel.z)
        << "a value set back to its default survives";
    // BITS 10100000 is 128 + 32 = 160, that is 0xa0, and it survives the round trip.
    EXPECT_EQ(0xa0, pCopy->GetChild(0)->m_nValB);
    EXPECT_EQ(1, pCopy->GetChild(1)->m_nFixed);
    EXPECT_EQ(3, pCopy->GetChild(1)->GetObjectAt(0)->m_nId);
    EXPECT_EQ(pRestored, pCopy->GetParent());

    const int nNodes = CountNodes();
    const int nObjects = CountObjects();
    pCopy->GetChild(0)->m_fValF = 7.0f;
    // The second read into the same parent finds the existing copy, so it overwrites the 7.0 with
    // 0.25 and creates no new node or object.
    EXPECT_EQ(5, m_world.Read(written, pRestored, M3DOMScripter::kModeModify));
    EXPECT_EQ(nNodes, CountNodes()) << "a second read creates no node";
    EXPECT_EQ(nObjects, CountObjects()) << "nor objects";
    EXPECT_EQ(0.25f, pCopy->GetChild(0)->m_fValF) << "the existing node was changed";
    EXPECT_EQ(written, m_world.Write(pCopy));
}

// In modify mode an object block that matches no object on the node is skipped whole.
TEST_F(ScripterTest, ModifyModeSkipsAnObjectBlockItHasNowhereToPut)
{
    M3DOMNode* pNode = m_world.Scene()->CreateNode("bare");
    m_world.Scene()->GetRoot()->AddChild(pNode);
    const int nObjects = CountObjects();
    // The keys inside the ghost block, including ID 7, are passed over, and VALN after the block
    // is still applied to the node.
    m_world.Read("3DO ghost\r\n{\r\nPOSREL 1, 2, 3\r\nID 7\r\n}\r\nVALN 3\r\n", pNode,
                 M3DOMScripter::kModeModify);
    EXPECT_FALSE(m_world.Scripter()->HasFailed());
    EXPECT_EQ(nObjects, CountObjects());
    EXPECT_EQ(0, pNode->m_nID) << "the object's keys are not read as the node's";
    EXPECT_EQ(3, pNode->m_nValN);
}

// A bare token where a block is expected stops the read: it sets the failure flag, quit code 666
// and a viewport quit request.
TEST_F(ScripterTest, StrayTopLevelTokenIsFatalWithExitCode666)
{
    // Read returns 0 even though "good" was already created. "later" is never reached.
    EXPECT_EQ(0, m_world.Read("good {\r\n}\r\nstray\r\nlater {\r\n}\r\n"));
    EXPECT_TRUE(m_world.Scripter()->HasFailed());
    EXPECT_EQ(666, m_world.Scripter()->GetQuitCode());
    EXPECT_NE(0, m_viewport.IsQuitRequested());
    EXPECT_NE(std::string::npos,
              m_world.LogText().find("M3DOMScripter::AddScriptMOs - ERROR: \"stray\" in block expected!\n"));
    EXPECT_NE(nullptr, Top("good"));
    EXPECT_EQ(nullptr, Top("later"));
}

// Each case runs in its own world, so node and object limits, failure flags and logs start from
// zero for each.
TEST_F(ScripterTest, MalformedTextsFailCleanly)
{
    // 300 characters is longer than the names the scene keeps. The check at the end shows 79 of
    // them are kept.
    const std::string longToken(300, 'Q');
    std::string deep;
    // 10,000 levels of nesting, far beyond the 64 allowed.
    for (int i = 0; i < 10000; ++i) deep += "n {\r\n";
    for (int i = 0; i < 10000; ++i) deep += "}\r\n";
    // Each level copies the template that contains it: the copies double.
    std::string doubling = "TEMPLATES {\r\n";
    // 24 nested "a" blocks inside TEMPLATES, closed with 25 braces so that TEMPLATES is closed
    // too. Doubling 24 times gives about 16.7 million copies, far above the 20,000 node limit.
    for (int i = 0; i < 24; ++i) doubling += "a {\r\n";
    for (int i = 0; i < 25; ++i) doubling += "}\r\n";
    // A template of 100 objects copied 600 times.
    std::string flood = "TEMPLATES {\r\nt {\r\n";
    // 100 objects per copy times 600 copies is 60,000, above the 50,000 object limit.
    for (int i = 0; i < 100; ++i) flood += "3DO o\r\n";
    flood += "}\r\n}\r\n";
    for (int i = 0; i < 600; ++i) flood += "t {\r\n}\r\n";
    struct SCase {
        const char* pszWhat;
        std::string text;
        int bFails;
        const char* pszLogged;
    };
    const SCase aCases[] = {
        {"a 300-character block name", longToken + " {\r\nID 3\r\n}\r\n", 0, nullptr},
        {"a 300-character value", "v {\r\nID " + longToken + "\r\nVALF " + longToken + "\r\n}\r\n", 0,
         "M3DOMScripter::AddScriptMOs - ERROR: while getting ID!\n"},
        {"a missing number keeps the brace", "a {\r\nVALF\r\n}\r\nb {\r\n}\r\n", 0,
         "M3DOMScripter::AddScriptMOs - ERROR: while getting FLOAT Value!\n"},
        {"a half vector", "c {\r\nPOS 1, 2\r\n}\r\n", 0,
         "M3DOMScripter::AddScriptMOs - ERROR: while getting 3D Value!\n"},
        {"a block without its end", "d {\r\nID 3\r\ne {\r\n}\r\n", 1,
         "GetNextBlock - ERROR: block end expected!\n"},
        {"an object block without its end", "f {\r\n3DO x\r\n{\r\nID 3\r\n}\r\n", 1,
         "GetNextBlock - ERROR: block end expected!\n"},
        {"10,000 nested blocks", deep, 1,
         "M3DOMScripter::AddScriptMOs - ERROR: blocks nested deeper than 64!\n"},
        {"templates copying themselves", doubling, 1,
         "M3DOMScripter::AddScriptMOs - ERROR: more than 20000 nodes in one text!\n"},
        {"template objects copied without end", flood, 1,
         "M3DOMScripter::AddScriptMOs - ERROR: more than 50000 objects in one text!\n"},
        {"LF-only lines read as CR LF lines", "g {\nID 3\n}\n", 0, nullptr},
        {"no separator at all", "h{}", 0, nullptr},
    };
    // Only some cases fail. The rest must log the given error, or nothing at all, and still
    // finish.
    for (const SCase& c : aCases) {
        CSceneWorld world("scripter_malformed");
        CViewportNull viewport;
        world.Scripter()->SetViewport(&viewport);
        world.Read(c.text);
        EXPECT_EQ(c.bFails, world.Scripter()->HasFailed()) << c.pszWhat;
        if (c.pszLogged) {
            EXPECT_NE(std::string::npos, world.LogText().find(c.pszLogged)) << c.pszWhat << "\n"
                                                                            << world.LogText();
        }
    }

    CSceneWorld world("scripter_malformed_checks");
    // The checks below share one world, so its root gains a child with each read.
    world.Read(longToken + " {\r\n}\r\n");
    ASSERT_EQ(1, world.Scene()->GetRoot()->GetChildCount());
    // The 300-character name is cut to its first 79 characters.
    EXPECT_EQ(std::string(79, 'Q'), world.Scene()->GetRoot()->GetChild(0)->GetName())
        << "names are held bounded";
    // VALF with no number does not take the closing brace as its value, so "a" ends there and "b"
    // is read as a third top-level node rather than a child.
    world.Read("a {\r\nVALF\r\n}\r\nb {\r\n}\r\n");
    EXPECT_EQ(3, world.Scene()->GetRoot()->GetChildCount()) << "b stays a top-level node";
    // "3DO" followed directly by "}" creates no object, and node k is still created.
    world.Read("k {\r\n3DO\r\n}\r\n");
    EXPECT_EQ(0, world.Scene()->GetObjectList()->GetCount()) << "a brace is no object name";
    EXPECT_NE(nullptr, world.Scene()->FindByName("k"));
}

// LoadMOs reads a whole file from disk. The file starts with its marker line, then the templates,
// then two top-level nodes.
TEST_F(ScripterTest, LoadMOsReadsAFileAndReportsProgress)
{
    int nCalls = 0;
    // The callback gets the context pointer back and counts its calls through it.
    m_world.Scripter()->SetProgressCallback([](void* p) { ++*static_cast<int*>(p); }, &nCalls);
    testsupport::WriteFileBytes("scene.fsc",
                                Crlf(std::string("//#MORV_SCRIPT#\n") + kTemplates + "a {\n}\nb {\n}\n"));
    // A positive result means the file was read. Its templates go to the template scene and its
    // nodes to the main scene.
    EXPECT_GT(m_world.Scripter()->LoadMOs(nullptr, "scene.fsc", nullptr, 0), 0);
    EXPECT_NE(nullptr, Top("a"));
    EXPECT_NE(nullptr, Top("b"));
    EXPECT_NE(nullptr, m_world.Dom()->GetTemplateScene()->FindByName("tmo_pipe"));
    EXPECT_GE(nCalls, 2);
    // A file that cannot be opened gives 0.
    EXPECT_EQ(0, m_world.Scripter()->LoadMOs(nullptr, "missing.fsc", nullptr, 0));
}
