// The game logic's drawing between the application's scene passes: fuses
// and their shadows, the highlights, the parts-bar stock digits, messages,
// particle systems, target lines, the title, the selection frame, the marker
// symbols, the certificate and the element tooltip.
//
// Connections, the fuses' cords, cloth and the physics world's debug view
// draw themselves when called here.
#include "game/CTIMGame.h"

#include "core/CRandom.h"
#include "core/StrUtil.h"
#include "game/CPartsBarDigits.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "graphics/CCamera.h"
#include "graphics/CMatrixStack.h"
#include "graphics/CPolyline.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CShader.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "gui/CToolTip.h"
#include "gui/IWndApplication.h"
#include "platform/CInputDevice.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/CPhysWorld.h"
#include "core/MathUtil.h"
#include "graphics/CSpline.h"
#include "simulation/CConnection.h"
#include "simulation/CConnectionList.h"
#include "simulation/CEffectList.h"
#include "simulation/CFuse.h"
#include "simulation/CGameEffects.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kShaderFuse = "fuze";
constexpr const char* kShaderValid = "selection_valid";
constexpr const char* kShaderInvalid = "selection_invalid";
constexpr const char* kShaderHover = "selected_element";
constexpr const char* kShaderTargetLine = "target_line";
constexpr const char* kShaderLightning = "lightning";
constexpr const char* kShaderGoal = "symbol_goal";
constexpr const char* kShaderUnlock = "symbol_unlock";
constexpr const char* kShaderStretch1 = "symbol_stretch_1";
constexpr const char* kShaderStretch2 = "symbol_stretch_2";

// Parts-bar digits: the entries between these heights are shown.
constexpr float kEntryLowest = -2.5f;
constexpr float kEntryHighest = 3.0f;
constexpr float kDigitBelow = 0.28f;
constexpr float kDigitSpacing = 0.16f;
constexpr float kDigitFront = 0.3f;

// Messages in screen units from the top left: below the board's title and
// breaking before the tab icons at the top right.
constexpr float kMessageX = 16.0f;
constexpr float kMessageY = 24.0f;
constexpr float kMessageLineStep = 16.0f;
constexpr float kMessageMaxWidth = 400.0f;


// Target lines: both ends on the board.
constexpr float kBoardHalfWidth = 5.0f;
constexpr float kBoardHalfHeight = 4.0f;
constexpr float kTargetLineWidth = 0.1f;

// Electric arcs: a bolt along the flame outline once the power exceeds this,
// growing with the power up to its cap and with the second's fraction.
constexpr int kArcKind = 42;
constexpr int kPowerTagKind = 254;
constexpr float kArcPowerOn = 0.5f;
constexpr float kArcPowerCap = 10.0f;
constexpr float kLightningWidth = 0.1f;
// The spark jumps between the tips of the arc's two copper horns (they lean
// 12 degrees outward from feet 0.07 beside the middle), bows up to this
// share of the outline's height, and every point between the tips jumps by
// up to the jitter each frame, with a kink halfway between each two.
constexpr float kArcTipX = 0.105f;
constexpr float kArcTipY = 0.175f;
constexpr float kSparkBow = 0.5f;
constexpr float kSparkJitter = 0.035f;
// Blue-white: the bolt's texture is tinted by it.
constexpr uint32_t kLightningColour = 0xffa0c4ffu;

// Title texts.
constexpr float kMenuTitleSize = 0.004f;
constexpr float kMenuTitleRight = 1.6f;
constexpr float kMenuTitleY = 0.85f;
constexpr uint32_t kMenuTitleColour = 0xffa0a0a0u;
constexpr float kBoardTitleSize = 0.005f;
constexpr float kBoardTitleCentre = -0.85f;
constexpr float kBoardTitleY = 3.25f;
constexpr float kBoardTitleZ = 0.01f;
constexpr uint32_t kBoardTitleColour = 0xa0ffffffu;
constexpr int kTitleSize = 256;

// The selection's test against the borders and the element bar's desk runs
// at most this often; those objects are of this class.
constexpr double kBorderTestInterval = 0.25;
constexpr float kBorderExcludedClass = 5.0f;

// A fuse being laid takes no more points beyond these, nor one on top of the last.
constexpr const char* kFuseDummy = "tmo_fuze_dummy";
constexpr int kMaxFuseSegments = 16;
constexpr float kFusePointSpacing = 0.1f;

// Selection frame and markers.
constexpr uint32_t kFrameColour = 0x80ff0000u;
constexpr float kFrameDepth = 0.5f;
constexpr float kMarkerOffset = 0.12f;

// Certificate.
constexpr int kCertificateLines = 10;
constexpr int kCertificateLineLength = 255;
constexpr float kCertificateSize = 0.005f;
constexpr float kCertificateGradeSize = 0.01f;
constexpr float kCertificateTop = 1.5f;
constexpr float kCertificateLineStep = 0.2f;
constexpr float kCertificateBottom = -1.5f;
constexpr float kCertificateZ = 0.01f;
constexpr uint32_t kCertificateColour = 0xffc0c0c0u;

constexpr float kToolTipSize = 0.4f;

// Splits a text at line feeds into at most nLines lines of at most nLength characters.
std::vector<std::string> SplitLines(const char* pszText, int nLines, int nLength)
{
    std::vector<std::string> lines;
    std::string current;
    for (const char* p = pszText ? pszText : ""; *p && static_cast<int>(lines.size()) < nLines; ++p) {
        if (*p == '\n') {
            lines.push_back(current);
            current.clear();
        } else if (static_cast<int>(current.size()) < nLength) {
            current += *p;
        }
    }
    if (!current.empty() && static_cast<int>(lines.size()) < nLines) lines.push_back(current);
    return lines;
}

// Visits the node and every descendant.
template <typename F> void VisitTree(M3DOMNode* pNode, F&& visit)
{
    if (!pNode) return;
    visit(pNode);
    for (int i = 0; i < pNode->GetChildCount(); ++i) VisitTree(pNode->GetChild(i), visit);
}

int IsNamed(const M3DOMNode* p, const char* pszName) { return std::strcmp(p->GetName(), pszName) == 0; }

void SetBlend(CRenderDevice* pDevice, uint32_t nSource, uint32_t nDestination)
{
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, nSource);
    pDevice->SetRenderState(RS_DESTBLEND, nDestination);
}

// A point of the spark, relative to the arc, turned with the arc about z.
CVector3 SparkPoint(const M3DOMNode* pArc, float fX, float fY)
{
    const float c = std::cos(pArc->m_vRot.z), s = std::sin(pArc->m_vRot.z);
    return pArc->m_vPos + CVector3(fX * c - fY * s, fX * s + fY * c, 0.0f);
}

float Jitter() { return (CRandom::NextUnit() * 2.0f - 1.0f) * kSparkJitter; }

// A jagged spark from tip to tip along the lightning outline's arch: the
// outline's own ends float above the horns, so the tips replace them.
void BuildSpark(const M3DOMNode* pArc, const CPolyline& outline, CPolyline* pSpark)
{
    pSpark->Clear();
    const int nCount = outline.GetPointCount();
    CVector3 vLast = SparkPoint(pArc, -kArcTipX, kArcTipY);
    pSpark->AddPoint(vLast);
    for (int i = 1; i < nCount; ++i) {
        const CVector3 vRel = outline.GetPoint(i) - pArc->m_vPos;
        const CVector3 vNext =
            i == nCount - 1 ? SparkPoint(pArc, kArcTipX, kArcTipY)
                            : SparkPoint(pArc, vRel.x + Jitter(), kArcTipY + (vRel.y - kArcTipY) * kSparkBow + Jitter());
        pSpark->AddPoint((vLast + vNext) * 0.5f + SparkPoint(pArc, Jitter(), Jitter()) - pArc->m_vPos);
        pSpark->AddPoint(vNext);
        vLast = vNext;
    }
}

} // namespace

CShader* CTIMGame::FindShader(const char* pszName) const
{
    M3DOM* pManager = m_pApp ? m_pApp->GetModelManager() : nullptr;
    return pManager ? pManager->GetScene()->GetObjectList()->FindShader(pszName) : nullptr;
}

void CTIMGame::FindDrawShaders()
{
    m_shaders.pFuse = FindShader(kShaderFuse);
    m_shaders.pValid = FindShader(kShaderValid);
    m_shaders.pInvalid = FindShader(kShaderInvalid);
    m_shaders.pHover = FindShader(kShaderHover);
    m_shaders.pTargetLine = FindShader(kShaderTargetLine);
    m_shaders.pLightning = FindShader(kShaderLightning);
    m_shaders.pGoal = FindShader(kShaderGoal);
    m_shaders.pUnlock = FindShader(kShaderUnlock);
    m_shaders.apStretch[0] = FindShader(kShaderStretch1);
    m_shaders.apStretch[1] = FindShader(kShaderStretch2);
}

// --- Before the scene passes -----------------------------------------------------------------

void CTIMGame::PrepareDraw()
{
    if (!m_bInitialised) return;
    m_frame.counts = SDrawCounts();
    UpdateGravityDisplay();
    // The marker symbol is drawn by the markers only, not by the scene passes.
    const auto HideObjects = [](M3DOMNode* p) {
        for (C3DObject* pObject : p->GetObjects()) pObject->m_bVisible = 0;
    };
    VisitTree(m_pElementSymbol, HideObjects);
    // So are the digit stamps of the parts bar.
    VisitTree(m_pDigitStamps, HideObjects);
}

// --- Fuses and connections ---------------------------------------------------------------------

void CTIMGame::UpdateFuseSplines(M3DOMNode* pNode, CShader* pShader)
{
    if (!pNode) return;
    for (int i = 0; i < pNode->GetChildCount(); ++i) {
        M3DOMNode* pChild = pNode->GetChild(i);
        if (!std::strstr(pChild->GetName(), CTIMLevel::kFuseName)) continue;
        CFuse* pFuse = m_pLevel->GetFuse(pChild);
        if (!pFuse) continue;
        LayFuseCord(pFuse, pChild == m_refs.pFuseDrawn);
        if (!pShader) continue;
        pFuse->SetShader(pShader);
        if (pFuse->Draw() > 0) ++m_frame.counts.nFuses;
    }
}

void CTIMGame::LayFuseCord(CFuse* pFuse, int bBeingLaid)
{
    // The fuse being laid reaches on to the cursor.
    pFuse->BuildCurveFromChildren(bBeingLaid ? &m_frame.vCursor : nullptr);
}

void CTIMGame::DrawFusesAndConnections()
{
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    if (!m_bInitialised || !pDevice) return;
    pDevice->SetRenderState(RS_ZFUNC, CMP_ALWAYS);
    UpdateFuseSplines(m_pLevel->GetElements(), m_shaders.pFuse);
    UpdateFuseSplines(m_pSelection, m_shaders.pFuse);
    if (m_frame.pSelectionShader) UpdateFuseSplines(m_pSelection, m_frame.pSelectionShader);
    CShader* pHover = m_shaders.pHover;
    M3DOMNode* pTarget = m_refs.pContextTarget;
    if (pTarget && m_frame.pSelectionShader != m_shaders.pInvalid && m_pLevel->GetFuse(pTarget) &&
        (m_pLevel->GetElements()->HasChild(pTarget) || m_pSelection->HasChild(pTarget))) {
        LayFuseCord(m_pLevel->GetFuse(pTarget), pTarget == m_refs.pFuseDrawn);
        m_pLevel->GetFuse(pTarget)->SetShader(pHover);
        if (pHover) m_pLevel->GetFuse(pTarget)->Draw();
    }
    pDevice->SetRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    CConnectionList* pConnections = GetConnectionList();
    if (pConnections) m_frame.counts.nConnections = pConnections->Draw(static_cast<float>(m_pApp->GetRunClock()));
    DrawPlacedConnection(pConnections, pHover);
}

void CTIMGame::DrawPlacedConnection(CConnectionList* pConnections, CShader* pShader)
{
    // The connection that the context buttons belong to, else the one being
    // placed, stands out as a ribbon of the hover shader.
    if (!pConnections || !pShader || m_pLevel->IsRunning() || m_refs.pContextTarget) return;
    CConnection* pConnection = pConnections->Find(m_frame.pContextConnection);
    if (!pConnection) pConnection = pConnections->Find(m_carried.pConnection);
    if (!pConnection || !pConnection->IsActive() || pConnection->GetPath().GetPointCount() < 2) return;
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    if (CMatrixStack* pStack = pDevice->GetMatrixStack()) pDevice->SetTransform(TRANSFORM_WORLD, pStack->Top());
    CCamera* pCamera = m_pApp->GetCamera();
    const CVector3 vViewer = pCamera ? pCamera->GetPosition() : CVector3(0.0f, 0.0f, CCameraZoom::kRestZ);
    for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
        pShader->BeginPass(nPass, 0.0f);
        pConnection->GetPath().BuildRibbon(pDevice, vViewer, CConnection::kRibbonWidth, CConnection::kRibbonColor);
        pShader->EndPass(nPass);
    }
}

void CTIMGame::DrawFuseShadows()
{
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    if (!m_bInitialised || !pDevice) return;
    pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_STENCILENABLE, 1);
    pDevice->SetRenderState(RS_SHADEMODE, SHADE_FLAT);
    SetBlend(pDevice, BLEND_ZERO, BLEND_ONE);
    pDevice->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    pDevice->SetRenderState(RS_STENCILZFAIL, STENCILOP_KEEP);
    pDevice->SetRenderState(RS_STENCILFAIL, STENCILOP_KEEP);
    pDevice->SetRenderState(RS_STENCILREF, 1);
    pDevice->SetRenderState(RS_STENCILMASK, 0xffffffffu);
    pDevice->SetRenderState(RS_STENCILWRITEMASK, 0xffffffffu);
    pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_INCR);
    CMatrixStack* pStack = pDevice->GetMatrixStack();
    if (pStack) {
        pStack->Push();
        pStack->Translate(0.224f, -0.28f, 0.56f);
        pDevice->SetTransform(TRANSFORM_WORLD, pStack->Top());
    }
    UpdateFuseSplines(m_pLevel->GetElements(), m_shaders.pFuse);
    UpdateFuseSplines(m_pSelection, m_shaders.pFuse);
    if (CConnectionList* pConnections = GetConnectionList()) pConnections->Draw(static_cast<float>(m_pApp->GetRunClock()));
    if (pStack) {
        pStack->Pop();
        pDevice->SetTransform(TRANSFORM_WORLD, pStack->Top());
    }
    pDevice->SetRenderState(RS_SHADEMODE, SHADE_GOURAUD);
    pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_ON);
    pDevice->SetRenderState(RS_STENCILENABLE, 0);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

// --- Highlights ----------------------------------------------------------------------------------

void CTIMGame::ApplyHighlight(M3DOMNode* pNode, CShader* pShader)
{
    if (!pNode || !pShader) return;
    const float fTime = static_cast<float>(m_pApp->GetRunClock());
    const int bInvalid = pShader == m_shaders.pInvalid;
    M3DOMNode* pSkipped = bInvalid ? nullptr : m_refs.pContextTarget;
    VisitTree(pNode, [&](M3DOMNode* p) {
        if (p != pNode && p == pSkipped) return;
        for (C3DObject* pObject : p->GetObjects()) pObject->DrawWithShader(pShader, fTime);
    });
}

void CTIMGame::RecheckSelectionValid()
{
    M3DOMScene* pScene = GetModelManager()->GetScene();
    pScene->Refresh(m_pSelection);
    const int bValid = !pScene->SubtreesOverlap(m_pSelection, m_pLevel->GetElements(), CTIMLevel::kOverlapExcludedClass) &&
                       !SelectionOverlapsBorders();
    m_frame.pSelectionShader = bValid ? m_shaders.pValid : m_shaders.pInvalid;
    m_frame.dLastBorderTest = Now();
    SetSelectionValid(bValid);
}

int CTIMGame::SelectionOverlapsBorders()
{
    // The borders and the element-bar desk; not the bar-board template,
    // which rests at the board's middle and would refuse every part there.
    M3DOMScene* pScene = GetModelManager()->GetScene();
    return pScene->SubtreesOverlap(m_pSelection, m_pDummyBorders, kBorderExcludedClass) ||
           (m_pElementBarsPult && pScene->SubtreesOverlap(m_pSelection, m_pElementBarsPult, kBorderExcludedClass));
}

void CTIMGame::UpdateSelectionHighlight()
{
    if (!m_pSelection || m_pSelection->GetChildCount() == 0) return;
    // A carried connector shows whether a press would attach it here.
    if (IsCarryingConnectorDummy()) {
        m_frame.pSelectionShader = CanAttachCarriedConnector() ? m_shaders.pValid : m_shaders.pInvalid;
        m_frame.pShownSelectionShader = m_frame.pSelectionShader;
        ApplyHighlight(m_pSelection, m_frame.pSelectionShader);
        return;
    }
    M3DOMScene* pScene = GetModelManager()->GetScene();
    CInputDevice* pInput = m_pApp->GetInputDevice();
    const int bHeld = pInput && (pInput->GetMouseButton(CMouseButtons::kLeft) || pInput->GetMouseButton(CMouseButtons::kRight));
    CShader* pValid = m_shaders.pValid;
    CShader* pInvalid = m_shaders.pInvalid;
    if (!m_frame.pSelectionShader) m_frame.pSelectionShader = pValid;
    if (IsCarryingFuseDummy()) {
        // The coil shows whether a click lays a point; it never blocks by
        // overlapping, since the cord runs over and along other parts.
        const int bValid = CanLayFusePoint();
        m_frame.pSelectionShader = bValid ? pValid : pInvalid;
        SetSelectionValid(bValid);
        ApplyHighlight(m_pSelection, m_frame.pSelectionShader);
        return;
    }
    if (bHeld || m_refs.pSelectionSource) {
        if (pScene->SubtreesOverlap(m_pSelection, m_pLevel->GetElements(), CTIMLevel::kOverlapExcludedClass)) {
            m_frame.pSelectionShader = pInvalid;
        } else if (Now() - m_frame.dLastBorderTest >= kBorderTestInterval) {
            m_frame.dLastBorderTest = Now();
            m_frame.pSelectionShader = SelectionOverlapsBorders() ? pInvalid : pValid;
        }
    }
    // Placing a clone needs the selection shown as valid (the editor's press reads it).
    SetSelectionValid(!pInvalid || m_frame.pSelectionShader != pInvalid);
    // A refused turn or flip flashes the selection, so the key does not seem dead.
    m_frame.pShownSelectionShader = Now() < m_frame.dRefusedUntil && pInvalid ? pInvalid : m_frame.pSelectionShader;
    ApplyHighlight(m_pSelection, m_frame.pShownSelectionShader);
}

// --- Heads-up display -------------------------------------------------------------------------------

void CTIMGame::DrawHud()
{
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    if (!m_bInitialised || !pDevice) return;
    if (!m_pLevel->IsRunning()) {
        UpdateSelectionHighlight();
        M3DOMNode* pTarget = m_refs.pContextTarget;
        if (pTarget && m_frame.pSelectionShader != m_shaders.pInvalid) ApplyHighlight(pTarget, m_shaders.pHover);
    }
    if (m_pEffectList) m_pEffectList->Draw(pDevice, static_cast<float>(m_pApp->GetRunClock()));
    if (!m_bStartMenu) DrawBarFlag(pDevice);
    DrawPartsBarDigits();
    if (CMatrixStack* pStack = pDevice->GetMatrixStack()) pDevice->SetTransform(TRANSFORM_WORLD, pStack->Top());
    DrawMessages();
    DrawParticles();
    if (IsEditView()) DrawTargetLines();
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    DrawLightning();
    if (m_bPhysicsDebug && m_pPhysWorld) m_pPhysWorld->DrawDebug(pDevice);
    DrawTitle();
    DrawSelectionFrame();
    if (IsEditView()) DrawMarkers();
    DrawStretchSymbol();
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    if (m_pCertificate && m_pCertificate->m_bVisible) DrawCertificate(m_certificateKey.c_str());
}

void CTIMGame::DrawPartsBarDigits()
{
    // The upper-half and the lower-half stamp.
    C3DObject* apStamps[2] = {m_pDigitStamps->GetObjectAt(0), m_pDigitStamps->GetObjectAt(1)};
    const int bPlankOpen = m_pLevelBarPlank->m_vRot.y != 0.0f;
    const float fTime = static_cast<float>(m_pApp->GetRunClock());
    M3DOMNode* pBar = m_pLevel->GetBar();
    for (int i = 0; pBar && i < pBar->GetChildCount(); ++i) {
        M3DOMNode* pEntry = pBar->GetChild(i);
        const CVector3& vAt = pEntry->m_vPos;
        const int bShown = bPlankOpen && vAt.y >= kEntryLowest && vAt.y <= kEntryHighest;
        pEntry->SetVisible(bShown);
        if (!bShown || !apStamps[0] || !apStamps[1]) continue;
        int anDigits[2] = {0, 0};
        CPartsBarDigits::Split(pEntry->m_nCount, &anDigits[0], &anDigits[1]);
        for (int k = 0; k < 2; ++k) {
            // Ones right of the tens; a digit is the upper-half stamp showing
            // it and the lower-half stamp showing its frame for that digit.
            const CVector3 vStamp(vAt.x + (k == 0 ? 0.5f : -0.5f) * kDigitSpacing, vAt.y - kDigitBelow,
                                  vAt.z - kDigitFront);
            const int anFrames[2] = {anDigits[k], CPartsBarDigits::LowerHalfFrame(anDigits[k])};
            for (int nHalf = 0; nHalf < 2; ++nHalf) {
                C3DObject* pStamp = apStamps[nHalf];
                pStamp->m_vPosition = vStamp;
                pStamp->SetFrame(anFrames[nHalf]);
                pStamp->m_bVisible = 1;
                pStamp->UpdateTransform();
                pStamp->Draw(fTime);
                pStamp->m_bVisible = 0;
            }
            ++m_frame.counts.nDigits;
        }
    }
}

void CTIMGame::DrawMessages()
{
    CScreenScale scale;
    m_pApp->GetScreenScale(&scale);
    m_pMessages->SetDevice(m_pApp->GetRenderDevice());
    m_pMessages->SetFont(m_pApp->GetMenuFont(), m_pApp->GetMenuFontTexture());
    m_pMessages->SetMaxWidth(kMessageMaxWidth);
    if (m_pApp->GetMenuFont()) m_pMessages->Draw(kMessageX, kMessageY, kMessageLineStep, scale);
}

void CTIMGame::DrawParticles()
{
    // The game's two passes (additive, then alpha blended), with the element
    // bar's rule: its effects only within the bar's visible stretch.
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    m_frame.counts.nParticleSystems = CGameEffects::DrawParticleSystems(pDevice, GetModelManager()->GetParticles());
}

int CTIMGame::DrawTargetLine(M3DOMNode* pElement, const CVector3& vOther)
{
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    CShader* pShader = m_shaders.pTargetLine;
    if (!pElement || !pDevice) return 0;
    const CVector3& vFrom = pElement->m_vPos;
    const auto OnBoard = [](const CVector3& v) {
        return std::fabs(v.x) <= kBoardHalfWidth && std::fabs(v.y) <= kBoardHalfHeight;
    };
    if (!OnBoard(vFrom) || !OnBoard(vOther)) return 0;
    CPolyline line;
    line.AddPoint(vFrom);
    line.AddPoint(vOther);
    CCamera* pCamera = m_pApp->GetCamera();
    const CVector3 vViewer = pCamera ? pCamera->GetPosition() : CVector3(0.0f, 0.0f, CCameraZoom::kRestZ);
    pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
    const float fTime = static_cast<float>(m_pApp->GetRunClock());
    const int nPasses = pShader ? pShader->GetPassCount() : 1;
    for (int nPass = 0; nPass < nPasses; ++nPass) {
        if (pShader) pShader->BeginPass(nPass, fTime);
        line.BuildRibbon(pDevice, vViewer, kTargetLineWidth, 0xffffffffu);
        if (pShader) pShader->EndPass(nPass);
    }
    ++m_frame.counts.nTargetLines;
    return 1;
}

void CTIMGame::DrawTargetLines()
{
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    // The lines lie on the board; they are drawn over it without depth test,
    // which is switched on again afterwards.
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    // While a target is being picked, a line from every selected element to the cursor.
    if (m_refs.pTargetPicking) {
        for (int i = 0; i < m_pSelection->GetChildCount(); ++i) DrawTargetLine(m_pSelection->GetChild(i), m_frame.vCursor);
    }
    for (M3DOMNode* pList : {m_pLevel->GetElements(), m_pSelection}) {
        for (int i = 0; i < pList->GetChildCount(); ++i) {
            M3DOMNode* pElement = pList->GetChild(i);
            if (pElement->m_pLinkedNode) DrawTargetLine(pElement, pElement->m_pLinkedNode->m_vPos);
        }
    }
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
}

void CTIMGame::DrawLightning()
{
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    CShader* pShader = m_shaders.pLightning;
    M3DOMNode* pElements = m_pLevel->GetElements();
    // Between runs the power tag of an arc on the level's own cable holds the
    // cable's lock, not power: the spark jumps only while a run powers it.
    if (!pShader || !m_pEffects || !pElements || !m_pLevel->IsRunning()) return;
    CCamera* pCamera = m_pApp->GetCamera();
    const CVector3 vViewer = pCamera ? pCamera->GetPosition() : CVector3(0.0f, 0.0f, CCameraZoom::kRestZ);
    const double dClock = m_pApp->GetRunClock();
    const float fSecond = static_cast<float>(dClock - std::floor(dClock));
    pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
    for (M3DOMNode* pArc : *pElements) {
        C3DObjectTag* pPower = pArc->m_nID == kArcKind ? pArc->GetTagOfKind(kPowerTagKind, 0) : nullptr;
        if (!pPower || !(pPower->fValue > kArcPowerOn)) continue;
        CPolyline outline, spark;
        m_pEffects->BuildCandleFlameOutline(std::fmin(pPower->fValue, kArcPowerCap) / kArcPowerCap * fSecond,
                                            pArc->m_vPos, &outline);
        BuildSpark(pArc, outline, &spark);
        for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
            pShader->BeginPass(nPass, static_cast<float>(dClock));
            spark.BuildRibbon(pDevice, vViewer, kLightningWidth, kLightningColour);
            pShader->EndPass(nPass);
        }
        ++m_frame.counts.nLightnings;
    }
}

std::string CTIMGame::GetTitleText() const
{
    char szTitle[kTitleSize];
    if (m_bStartMenu) {
        std::snprintf(szTitle, sizeof(szTitle), "%s", GetShownLabName(m_pApp->GetLabNameGame()));
        return szTitle;
    }
    const int nCount = m_pContent->GetChunkCount();
    const int nIndex = m_pContent->IndexOf(m_pContent->GetCurrent());
    // The place stands apart from the name, and alone when there is no name.
    const char* pszName = m_pLevel->GetExperimentName();
    const char* pszGap = *pszName ? " " : "";
    if (nIndex >= 0)
        std::snprintf(szTitle, sizeof(szTitle), "%s%s(%d/%d)", pszName, pszGap, nIndex + 1, nCount);
    else
        std::snprintf(szTitle, sizeof(szTitle), "%s%s(-/%d)", pszName, pszGap, nCount);
    return szTitle;
}

void CTIMGame::DrawTitle()
{
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    CCamera* pCamera = m_pApp->GetCamera();
    CVectorFont* pFont = m_pApp->GetMenuFont();
    if (!pCamera || !pFont) return;
    const std::string title = GetTitleText();
    const int nLength = static_cast<int>(title.size());
    CTexture2D* pTexture = m_pApp->GetMenuFontTexture();
    const int nTextureWidth = pTexture ? pTexture->GetWidth() : 0;
    const int nTextureHeight = pTexture ? pTexture->GetHeight() : 0;
    pDevice->SetTexture(0, pTexture);
    pDevice->SetRenderState(RS_LIGHTING, 0);
    const float fSize = m_bStartMenu ? kMenuTitleSize : kBoardTitleSize;
    const float fWidth = pDevice->GetTextWidth(title.c_str(), nLength, pFont, fSize, 0.0f);
    if (m_bStartMenu) {
        SetBlend(pDevice, BLEND_ONE, BLEND_ONE);
        pCamera->DrawText3D(pDevice, CVector3(kMenuTitleRight - fWidth, kMenuTitleY, 0.0f), title.c_str(), nLength,
                            pFont, nTextureWidth, nTextureHeight, kMenuTitleColour, fSize, fSize, 0.0f);
    } else {
        SetBlend(pDevice, BLEND_SRCALPHA, BLEND_INVSRCALPHA);
        pCamera->DrawText3D(pDevice, CVector3(kBoardTitleCentre - fWidth / 2.0f, kBoardTitleY, kBoardTitleZ),
                            title.c_str(), nLength, pFont, nTextureWidth, nTextureHeight, kBoardTitleColour, fSize,
                            fSize, 0.0f);
    }
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_LIGHTING, 1);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    pDevice->SetTexture(0, nullptr);
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
}

void CTIMGame::DrawSelectionFrame()
{
    if (!m_frame.bRubberBand) return;
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    SRect rect;
    NormalizeRect(&rect, m_frame.rubberBand);
    SetBlend(pDevice, BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    pDevice->SetTexture(0, nullptr);
    // Without a texture the stage reads white, opaque alpha included: the
    // band's see-through alpha comes from its own colour.
    pDevice->SetTextureState(0, TS_ALPHAARG1, TA_DIFFUSE);
    pDevice->SetTextureState(0, TS_ALPHAOP, TOP_SELECTARG1);
    pDevice->DrawRect(CVector3(static_cast<float>(rect.nLeft), static_cast<float>(rect.nTop), kFrameDepth),
                      static_cast<float>(rect.nRight - rect.nLeft), static_cast<float>(rect.nBottom - rect.nTop),
                      kFrameColour, 0.0f, 0.0f, 1.0f, 1.0f);
    pDevice->SetTextureState(0, TS_ALPHAARG1, TA_TEXTURE);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

C3DObject* CTIMGame::FindMarkerSymbol() const
{
    C3DObject* pSymbol = nullptr;
    VisitTree(m_pElementSymbol, [&](M3DOMNode* p) {
        if (!pSymbol && p->GetObjectCount() > 0) pSymbol = p->GetObjectAt(0);
    });
    return pSymbol;
}

void CTIMGame::DrawMarker(M3DOMNode* pElement, const CVector3& vAt, CShader* pShader)
{
    (void)pElement;
    C3DObject* pSymbol = m_pMarkerSymbol;
    if (!pSymbol || !pShader) return;
    pSymbol->m_vPosition = vAt;
    pSymbol->m_bVisible = 1;
    pSymbol->UpdateTransform();
    pSymbol->DrawWithShader(pShader, static_cast<float>(m_pApp->GetRunClock()));
    pSymbol->m_bVisible = 0;
    ++m_frame.counts.nMarkers;
}

void CTIMGame::DrawGoalMarkers(M3DOMNode* pNode)
{
    if (!pNode) return;
    CShader* pGoal = m_shaders.pGoal;
    CShader* pUnlock = m_shaders.pUnlock;
    for (int i = 0; i < pNode->GetChildCount(); ++i) {
        M3DOMNode* pElement = pNode->GetChild(i);
        // A fuse's marker stands at half its cord's length.
        CFuse* pFuse = m_pLevel->GetFuse(pElement);
        const CVector3 vAt = pFuse && pFuse->GetSpline().GetCount() > 0 ? pFuse->GetSpline().GetPointAt(0.5f)
                                                                        : pElement->m_vPos;
        if (pElement->m_nGoal) DrawMarker(pElement, CVector3(vAt.x - kMarkerOffset, vAt.y, vAt.z), pGoal);
        if (pElement->m_nUnlocked) DrawMarker(pElement, CVector3(vAt.x + kMarkerOffset, vAt.y, vAt.z), pUnlock);
    }
}

void CTIMGame::DrawMarkers()
{
    DrawGoalMarkers(m_pLevel->GetElements());
    DrawGoalMarkers(m_pSelection);
    // A connection the player makes carries the unlock marker at its middle.
    CConnectionList* pConnections = GetConnectionList();
    if (!pConnections) return;
    CShader* pUnlock = m_shaders.pUnlock;
    for (CConnection* pConnection : *pConnections) {
        if (pConnection->IsPlayerMade() && pConnection->IsActive()) DrawMarker(nullptr, pConnection->GetMiddle(), pUnlock);
    }
}

int CTIMGame::GetStretchTurn(M3DOMNode* pElement, float* pfAngle) const
{
    // The turn of the stretch symbol over a zone's or a wall's resize handle
    // under the cursor; 0 when the cursor is on none.
    const CVector3& vCursor = m_frame.vCursor;
    if (IsNamed(pElement, "tmo_zone")) {
        if (!IsEditView()) return 0;
        const int nHandle = ZoneHandleAt(vCursor.x, vCursor.y, pElement->m_vPos.x, pElement->m_vPos.y,
                                         pElement->m_vScal.x, pElement->m_vScal.y);
        if (nHandle == 0) return 0;
        *pfAngle = static_cast<float>(nHandle) * kTwoPi / 8.0f + (nHandle % 2 ? kHalfPi : 0.0f);
        return 1;
    }
    if (IsNamed(pElement, "tmo_wall") && !pElement->m_nFixed && pElement->GetChildCount() > 0) {
        const M3DOMNode* pFirst = WallEnd(pElement, 0);
        const M3DOMNode* pLast = WallEnd(pElement, 1);
        const auto Near = [&](const M3DOMNode* p) {
            return p && CVector3(vCursor.x - p->m_vPos.x, vCursor.y - p->m_vPos.y, 0.0f).Length() < kWallSpacing / 2.0f;
        };
        if (!Near(pFirst) && !Near(pLast)) return 0;
        *pfAngle = pElement->m_fValF != 0.0f ? kHalfPi : 0.0f;
        return 1;
    }
    return 0;
}

void CTIMGame::DrawStretchSymbol()
{
    M3DOMNode* pHovered = m_refs.pHovered;
    if (!pHovered || m_bStartMenu || m_pLevel->IsRunning() || m_pLevel->IsSolved()) return;
    M3DOMNode* pElement = pHovered;
    while (pElement && pElement->GetParent() != m_pLevel->GetElements() && pElement->GetParent() != m_pSelection)
        pElement = pElement->GetParent();
    float fAngle = 0.0f;
    if (!pElement || !GetStretchTurn(pElement, &fAngle)) return;
    C3DObject* pSymbol = m_pMarkerSymbol;
    const float fTime = static_cast<float>(m_pApp->GetRunClock());
    CShader* pShader = m_shaders.apStretch[std::fmod(5.0f * fTime, 2.0f) <= 1.0f ? 0 : 1];
    if (!pSymbol || !pShader) return;
    pSymbol->m_vRot.z = fAngle;
    pSymbol->m_vPosition = m_frame.vCursor;
    pSymbol->m_bVisible = 1;
    pSymbol->UpdateTransform();
    pSymbol->DrawWithShader(pShader, fTime);
    pSymbol->m_bVisible = 0;
    pSymbol->m_vRot.z = 0.0f;
    pSymbol->UpdateTransform();
    ++m_frame.counts.nStretchSymbols;
}

void CTIMGame::DrawCertificate(const char* pszKey)
{
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    CCamera* pCamera = m_pApp->GetCamera();
    CVectorFont* pFont = m_pApp->GetMenuFont();
    if (!pDevice || !pCamera || !pFont) return;
    CTexture2D* pTexture = m_pApp->GetMenuFontTexture();
    const int nTextureWidth = pTexture ? pTexture->GetWidth() : 0;
    const int nTextureHeight = pTexture ? pTexture->GetHeight() : 0;
    pDevice->SetRenderState(RS_LIGHTING, 0);
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_OFF);
    SetBlend(pDevice, BLEND_ZERO, BLEND_INVSRCCOLOR);
    pDevice->SetTexture(0, pTexture);
    const auto Draw = [&](const std::string& text, float fSize, float fX, float fY) {
        pCamera->DrawText3D(pDevice, CVector3(fX, fY, kCertificateZ), text.c_str(), static_cast<int>(text.size()),
                            pFont, nTextureWidth, nTextureHeight, kCertificateColour, fSize, fSize, 0.0f);
    };
    const auto Width = [&](const std::string& text, float fSize) {
        return pDevice->GetTextWidth(text.c_str(), static_cast<int>(text.size()), pFont, fSize, 0.0f);
    };
    const std::vector<std::string> lines =
        SplitLines(LookupString("certificate_common_1"), kCertificateLines, kCertificateLineLength);
    float fWidest = 0.0f;
    for (const std::string& line : lines) fWidest = std::max(fWidest, Width(line, kCertificateSize));
    for (size_t k = 0; k < lines.size(); ++k)
        Draw(lines[k], kCertificateSize, -fWidest / 2.0f, kCertificateTop - kCertificateLineStep * static_cast<float>(k));
    const std::string grade = LookupString(pszKey ? pszKey : "");
    Draw(grade, kCertificateGradeSize, -Width(grade, kCertificateGradeSize) / 2.0f, 0.0f);
    const std::string footer = LookupString("certificate_common_2");
    Draw(footer, kCertificateSize, -Width(footer, kCertificateSize) / 2.0f, kCertificateBottom);
    m_frame.counts.nCertificateLines = static_cast<int>(lines.size());
    pDevice->SetTexture(0, nullptr);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_ON);
    pDevice->SetRenderState(RS_LIGHTING, 1);
}

// --- Tooltip ----------------------------------------------------------------------------------------

void CTIMGame::DrawElementToolTip()
{
    if (!m_bInitialised || !m_pApp->IsDesktopFocused() || !m_pApp->GetSetting(CGameSettings::kToolTips)) return;
    if (m_pCertificate && m_pCertificate->m_bVisible) return;
    char szExtra[64] = "";
    M3DOMNode* pTarget = m_refs.pContextTarget;
    if (IsEditView() && pTarget && m_frame.pPicked && !std::strstr(m_frame.pPicked->GetName(), "context") &&
        std::strcmp(pTarget->GetName(), "mo_element_count") != 0) {
        std::snprintf(szExtra, sizeof(szExtra), "\n(%d/%d)", m_frame.nContextCount, m_frame.nContextStock);
    }
    m_toolTipExtra = szExtra;
    CScreenScale scale;
    m_pApp->GetScreenScale(&scale);
    int nX = 0, nY = 0;
    m_pApp->GetPointer(&nX, &nY);
    const int bDrawn =
        m_pToolTip->Draw(nX, nY, szExtra, scale, m_pApp->GetRenderDevice(), m_pApp->GetCamera(), m_pApp->GetMenuFont(),
                         m_pApp->GetMenuFontTexture(), kToolTipSize, kToolTipSize);
    // Each tooltip that appears is logged once, with the thing it names.
    const char* pszShown = bDrawn ? m_pToolTip->GetCurrentText() : nullptr;
    if (pszShown && pszShown != m_frame.pszToolTipShown)
        Log("Game: the tooltip of \"%s\" shows \"%s\"\n", m_pToolTip->GetKey(), pszShown);
    m_frame.pszToolTipShown = pszShown;
}
