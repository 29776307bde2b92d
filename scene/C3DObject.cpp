/*
 * Places a model or a camera-facing billboard in the world and draws it. UpdateTransform builds
 * the world matrix from scale, rotation and position, and UpdateTags carries the model's tags into
 * world space through it. Each model draw pushes that matrix, runs the shader's passes over the
 * current frames, and pops it again. Tags are kept sorted by name and can be linked in pairs, and
 * links are cut on both sides whenever the tag table is rebuilt or the object dies. The shadow
 * volume is rebuilt only when marked dirty, and Write emits only the settings that differ from a
 * template.
 */
#include "scene/C3DObject.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/CScript.h"
#include "core/CStr.h"
#include "graphics/CCamera.h"
#include "graphics/CMatrixStack.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CShader.h"
#include "graphics/CShadowVolume.h"
#include "graphics/CVertexBuffer.h"
#include "scene/CTagKind.h"

namespace {

// One full turn in radians; rotations are reduced modulo it.
constexpr float kTurn = 6.2831855f;
constexpr uint32_t kDebugColor = 0xffffff00u;
constexpr int kDebugSphereSegments = 32;
constexpr float kDebugTagLength = 0.1f;
// Shared by every object; when set, Draw also draws the model's spheres, boxes and tags.
int s_bDebugDraw = 0;

// Case-blind comparison of tag names in the C locale (bytes as unsigned).
bool TagNameLess(const C3DObjectTag& a, const C3DObjectTag& b)
{
    for (int i = 0;; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a.szName[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b.szName[i]));
        // A shorter name sorts first, since its terminator is below any other byte. For example,
        // "Arm" comes before "arm2", and names equal apart from case compare as not less.
        if (ca != cb) return ca < cb;
        if (ca == 0) return false;
    }
}

} // namespace

C3DObject::C3DObject(CRenderDevice* pDevice, const char* pszName, M3DOMNode* pOwner)
    : m_pDevice(pDevice), m_pOwner(pOwner)
{
    SetName(pszName);
}

C3DObject::~C3DObject()
{
    // No partner may keep a pointer into this object's tag table.
    DisconnectTags();
}

void C3DObject::SetName(const char* pszName)
{
    // Null gives an empty name, and a longer name is cut to kMaxNameLength bytes.
    m_name.assign(pszName ? pszName : "", pszName ? strnlen(pszName, kMaxNameLength) : 0);
}

void C3DObject::ReleaseParts()
{
    // Partners hold pointers into m_aTags, so they must be unlinked before the table is cleared,
    // or they would be left dangling.
    DisconnectTags();
    m_aTags.clear();
    m_pShadowVolume.reset();
}

int C3DObject::SetModel(CModel* pModel, const COwnedPtrList<CTagKind>* pKinds)
{
    ReleaseParts();
    m_pModel = pModel;
    // Cleared so that BuildParts makes a shadow volume and a tag table for the model.
    m_bBillboard = 0;
    return BuildParts(pKinds);
}

void C3DObject::SetBillboard(float fWidth, float fHeight)
{
    ReleaseParts();
    m_pModel = nullptr;
    m_bBillboard = 1;
    m_fBillboardWidth = fWidth;
    m_fBillboardHeight = fHeight;
    BuildParts(nullptr);
}

int C3DObject::BuildParts(const COwnedPtrList<CTagKind>* pKinds)
{
    ReleaseParts();
    if (m_pModel && !m_bBillboard && m_pDevice) {
        auto pVolume = std::make_unique<CShadowVolume>();
        // A volume that fails to Create is dropped, so DrawShadow then answers 0 for this object.
        if (pVolume->Create(m_pDevice, m_pModel)) m_pShadowVolume = std::move(pVolume);
    }
    // The first DrawShadow builds the volume, and m_world must be current before BuildTagTable
    // places the tags.
    m_bShadowDirty = 1;
    UpdateTransform();
    if (m_bBillboard || !m_pModel) return 0;
    // Answers the tag count; a billboard or an object without a model has none.
    return BuildTagTable(pKinds);
}

int C3DObject::BuildTagTable(const COwnedPtrList<CTagKind>* pKinds)
{
    const int nTags = m_pModel->GetTagCount();
    m_aTags.assign(static_cast<size_t>(nTags), C3DObjectTag());
    for (int i = 0; i < nTags; ++i) {
        C3DObjectTag& tag = m_aTags[static_cast<size_t>(i)];
        const std::string name = m_pModel->GetTagName(i);
        std::strncpy(tag.szName, name.c_str(), C3DObjectTag::kMaxNameLength);
        // strncpy leaves no terminator for a name of kMaxNameLength or more characters, so one is
        // set here.
        tag.szName[C3DObjectTag::kMaxNameLength] = 0;
        tag.nModelTag = i;
        tag.pOwner = this;
        if (pKinds) {
            // The first kind in list order whose MatchesTagName accepts the name wins; a tag no
            // kind matches keeps its default kind, which TagDistance never pairs.
            for (CTagKind* pKind : *pKinds) {
                if (pKind->MatchesTagName(tag.szName)) {
                    tag.pKind = pKind;
                    break;
                }
            }
        }
        // A provisional position from frame 0 alone; UpdateTags below replaces it with the world
        // position.
        if (const CMatrix* pMatrix = m_pModel->GetTagMatrix(i, 0))
            tag.vWorldPosition = pMatrix->TransformPoint(CVector3(0.0f, 0.0f, 0.0f));
    }
    // Stable, so case-blind equal names keep the model's order. nModelTag stays the model's index,
    // while nIndex and GetTag use the sorted position.
    std::stable_sort(m_aTags.begin(), m_aTags.end(), TagNameLess);
    for (int i = 0; i < nTags; ++i) m_aTags[static_cast<size_t>(i)].nIndex = i;
    UpdateTags();
    return nTags;
}

C3DObject* C3DObject::Clone(M3DOMNode* pOwner, const COwnedPtrList<CTagKind>* pKinds) const
{
    C3DObject* pCopy = new C3DObject(m_pDevice, m_name.c_str(), pOwner);
    static_cast<C3DObjectSettings&>(*pCopy) = *this;
    pCopy->m_world = m_world;
    pCopy->m_pModel = m_pModel;
    pCopy->m_pShader = m_pShader;
    // m_pShader points at the original's own copy here, so the clone makes a copy of that and
    // shares nothing with it.
    if (m_pOwnShader) pCopy->MakeOwnShader();
    // Rebuilds the shadow volume and tags for the copy; links of the original's tags are not
    // carried over.
    pCopy->BuildParts(pKinds);
    pCopy->m_bShadowDirty = 1;
    return pCopy;
}

CShader* C3DObject::MakeOwnShader()
{
    if (!m_pShader) return nullptr;
    auto pCopy = std::make_unique<CShader>(m_pDevice);
    pCopy->Assign(*m_pShader);
    m_pOwnShader = std::move(pCopy);
    // Stays the owned copy until SetShader is given another shader.
    m_pShader = m_pOwnShader.get();
    return m_pShader;
}

void C3DObject::SetShader(CShader* pShader)
{
    // Without this return, passing the owned shader back would free it while m_pShader still
    // points at it.
    if (pShader == m_pShader) return;
    m_pShader = pShader;
    m_pOwnShader.reset();
}

void C3DObject::UpdateTransform()
{
    // fmod keeps the sign, so values stay inside one turn either way; for example, -7.0 becomes
    // about -0.717.
    for (int i = 0; i < 3; ++i) m_vRotation.At(i) = std::fmod(m_vRotation.At(i), kTurn);
    // The two scale vectors are multiplied component by component; IsMirrored uses the same
    // product.
    const CVector3 vScale(m_vScale.x * m_vScal.x, m_vScale.y * m_vScal.y, m_vScale.z * m_vScal.z);
    CMatrix scale, rx, ry, rz, translation;
    scale.SetScale(vScale.x, vScale.y, vScale.z);
    rx.SetRotationX(m_vRotation.x);
    ry.SetRotationY(m_vRotation.y);
    rz.SetRotationZ(m_vRotation.z);
    translation.SetTranslation(m_vPosition);
    // Applied in the order of the product: scale, rotation about X, then Z, then Y, then
    // translation.
    m_world = scale * rx * rz * ry * translation;
    // Moving alone does not dirty the shadow: RebuildShadow only turns the light direction into
    // object space, which translation does not change.
    if (m_bDynamicShadow && (m_vRotation != m_vPrevRotation || vScale != m_vPrevScale)) m_bShadowDirty = 1;
    m_vPrevRotation = m_vRotation;
    m_vPrevScale = vScale;
}

void C3DObject::UpdateTags()
{
    if (!m_pModel) return;
    for (C3DObjectTag& tag : m_aTags) {
        const CMatrix* pTagMatrix = m_pModel->GetTagMatrix(tag.nModelTag, 0);
        if (!pTagMatrix) continue;
        // The tag's own frame-0 matrix first, then the object's world.
        const CMatrix placed = *pTagMatrix * m_world;
        tag.vWorldPosition = placed.TransformPoint(CVector3(0.0f, 0.0f, 0.0f));
        // The tag frame's +Z axis, unnormalized, so it carries the object's scale.
        tag.vWorldDirection = placed.TransformVector(CVector3(0.0f, 0.0f, 1.0f));
    }
}

C3DObjectTag* C3DObject::GetTag(int nIndex)
{
    // The index counts in sorted order, not the model's order.
    if (nIndex < 0 || nIndex >= GetTagCount()) return nullptr;
    return &m_aTags[static_cast<size_t>(nIndex)];
}

C3DObjectTag* C3DObject::FindTagContaining(const char* pszText)
{
    if (!pszText) return nullptr;
    for (C3DObjectTag& tag : m_aTags) {
        // A case-sensitive substring test; the first match in sorted order is answered, and empty
        // text matches the first tag.
        if (std::strstr(tag.szName, pszText)) return &tag;
    }
    return nullptr;
}

float C3DObject::TagDistance(const C3DObjectTag* pA, const C3DObjectTag* pB)
{
    if (!pA || !pB || !pA->pKind || !pB->pKind) return kNoDistance;
    // Tags already linked, or of different kinds, never pair.
    if (pA->pLinked || pB->pLinked || pA->pKind != pB->pKind) return kNoDistance;
    // Kinds whose flag is set skip the facing test and pair by distance alone.
    if (!pA->pKind->GetFlag()) {
        // Unit directions, so that the object's scale does not decide whether tags face.
        const float fLengths = pA->vWorldDirection.Length() * pB->vWorldDirection.Length();
        // Also rejects NaN, since every comparison with it is false.
        if (!(fLengths > 0.0f)) return kNoDistance;
        // Tags facing each other give a cosine near -1, so a pair above kFacingDot is rejected.
        if (pA->vWorldDirection.Dot(pB->vWorldDirection) / fLengths > kFacingDot) return kNoDistance;
    }
    return (pA->vWorldPosition - pB->vWorldPosition).Length();
}

C3DObjectTag* C3DObject::FindNearestTag(const C3DObjectTag* pOther, float* pfDistance)
{
    float fBest = kNoDistance;
    C3DObjectTag* pBest = nullptr;
    for (C3DObjectTag& tag : m_aTags) {
        // Skips the other tag itself when it belongs to this object.
        if (&tag == pOther) continue;
        const float f = TagDistance(&tag, pOther);
        // Strict, so a tie keeps the earlier tag in sorted order. When no tag pairs, the answer is
        // null and the distance kNoDistance.
        if (f < fBest) {
            fBest = f;
            pBest = &tag;
        }
    }
    if (pfDistance) *pfDistance = fBest;
    return pBest;
}

void C3DObject::LinkTags(C3DObjectTag* pA, C3DObjectTag* pB)
{
    if (!pA || !pB || pA == pB) return;
    // Old partners are released first, so none keeps pointing at a tag that has moved on.
    UnlinkTag(pA);
    UnlinkTag(pB);
    pA->pLinked = pB;
    pB->pLinked = pA;
}

void C3DObject::UnlinkTag(C3DObjectTag* pTag)
{
    if (!pTag || !pTag->pLinked) return;
    // The partner is cleared only if it points back, which leaves any other link it holds alone.
    if (pTag->pLinked->pLinked == pTag) pTag->pLinked->pLinked = nullptr;
    pTag->pLinked = nullptr;
}

void C3DObject::DisconnectTags()
{
    for (C3DObjectTag& tag : m_aTags) UnlinkTag(&tag);
}

void C3DObject::SetFrame(int nFrame)
{
    m_nFrameStart = nFrame;
    // With start equal to end, DrawModelFrames and RebuildShadow take the single-frame path.
    m_nFrameEnd = nFrame;
    m_fFrameBlend = static_cast<float>(nFrame);
}

int C3DObject::Pick(const CVector3& vOrigin, const CVector3& vDirection, float* pfDistance) const
{
    if (m_bBillboard || !m_pModel) return 0;
    float fDistance = 0.0f;
    // The model tests the ray in world space through m_world.
    if (!m_pModel->IntersectRay(m_world, vOrigin, vDirection, &fDistance)) return 0;
    if (pfDistance) *pfDistance = fDistance;
    return 1;
}

int C3DObject::IsInFrustum(const CFrustum& frustum) const
{
    if (m_bBillboard || !m_pModel) return 0;
    return m_pModel->IsInFrustum(m_world, frustum);
}

int C3DObject::GetBounds(CVector3* pMin, CVector3* pMax) const
{
    if (!m_pModel || !pMin || !pMax) return 0;
    // The frame-0 box is shifted by the position only; rotation and scale are not applied.
    if (!m_pModel->GetBoundingBox(pMin, pMax, 0)) return 0;
    *pMin += m_vPosition;
    *pMax += m_vPosition;
    return 1;
}

int C3DObject::IsMirrored() const
{
    const float fProduct = (m_vScale.x * m_vScal.x) * (m_vScale.y * m_vScal.y) * (m_vScale.z * m_vScal.z);
    // Mirrored when an odd number of components are negative, for example (-1, 1, 1); a zero
    // component gives 0, which is not mirrored.
    return fProduct < 0.0f;
}

void C3DObject::SetWorldOnStack(const CMatrix& world) const
{
    CMatrixStack* pStack = m_pDevice->GetMatrixStack();
    // With a matrix stack, nested draws see this matrix on top; the device's world is set either
    // way, and PopWorld undoes both.
    if (pStack) {
        pStack->Push();
        pStack->SetTop(world);
    }
    m_pDevice->SetTransform(TRANSFORM_WORLD, world);
}

void C3DObject::PopWorld() const
{
    CMatrixStack* pStack = m_pDevice->GetMatrixStack();
    if (pStack) {
        pStack->Pop();
        m_pDevice->SetTransform(TRANSFORM_WORLD, pStack->Top());
    } else {
        m_pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
    }
}

void C3DObject::DrawModelFrames() const
{
    if (m_nFrameStart == m_nFrameEnd) {
        m_pModel->DrawFrame(m_pDevice, m_nFrameStart);
    } else {
        m_pModel->DrawBlended(m_pDevice, m_nFrameStart, m_nFrameEnd, m_fFrameBlend);
    }
}

void C3DObject::DrawDebug() const
{
    // Spheres are transformed into world space and drawn under identity, whereas boxes are drawn
    // in object space under m_world.
    for (int i = 0; i < m_pModel->GetSphereCount(); ++i) {
        const CModelSphere sphere = m_pModel->GetSphere(i)->Transformed(m_world);
        m_pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
        m_pDevice->DrawWireSphere(sphere.vCentre, sphere.fRadius, kDebugColor, kDebugSphereSegments);
    }
    for (int i = 0; i < m_pModel->GetBoxCount(); ++i) {
        const COrientedBox* pBox = m_pModel->GetBox(i);
        m_pDevice->SetTransform(TRANSFORM_WORLD, m_world);
        m_pDevice->DrawWireBox(pBox->vCentre, pBox->vHalfExtents.x, pBox->vHalfExtents.y,
                               pBox->vHalfExtents.z, pBox->aAxes[0], pBox->aAxes[1], pBox->aAxes[2],
                               kDebugColor);
    }
    DrawDebugTags();
}

void C3DObject::DrawDebugTags() const
{
    // Each tag as a short line along its direction (world coordinates).
    CVertexBuffer* pBuffer = m_pDevice->GetPCT2Buffer();
    // Two vertices per line, so at most half of the buffer's vertices are used.
    const int nLines = std::min(GetTagCount(), m_pDevice->GetPCT2Count() / 2);
    void* pData = nullptr;
    if (!pBuffer || nLines <= 0 || !pBuffer->Lock(0, 0, &pData, LOCK_DISCARD)) return;
    SVertexPCT2* pVertex = static_cast<SVertexPCT2*>(pData);
    for (int i = 0; i < nLines; ++i) {
        const C3DObjectTag& tag = m_aTags[static_cast<size_t>(i)];
        const CVector3 vEnd = tag.vWorldPosition + tag.vWorldDirection * kDebugTagLength;
        *pVertex++ = SVertexPCT2{tag.vWorldPosition.x,
                                 tag.vWorldPosition.y,
                                 tag.vWorldPosition.z,
                                 kDebugColor,
                                 0.0f,
                                 0.0f,
                                 0.0f,
                                 0.0f};
        *pVertex++ = SVertexPCT2{vEnd.x, vEnd.y, vEnd.z, kDebugColor, 0.0f, 0.0f, 0.0f, 0.0f};
    }
    pBuffer->Unlock();
    // The vertices are already in world coordinates.
    m_pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
    m_pDevice->SetVertexBuffer(0, pBuffer, 0);
    m_pDevice->DrawPrimitive(PT_LINELIST, 0, nLines);
}

int C3DObject::Draw(float fTime)
{
    if (!m_pDevice) return 0;
    // The billboard path pushes no world matrix and needs no PopWorld.
    if (m_bBillboard) return DrawBillboard(fTime);
    if (!m_pModel) return 0;
    BeginModelDraw();
    // Depth testing is off for this draw only and is turned back on below.
    if (!m_bDepthTest) m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    if (m_pShader) {
        for (int nPass = 0; nPass < m_pShader->GetPassCount(); ++nPass) {
            m_pShader->BeginPass(nPass, fTime);
            DrawModelFrames();
            m_pShader->EndPass(nPass);
        }
    } else {
        // Without a shader, the model is drawn unlit and lighting is restored afterwards.
        m_pDevice->SetRenderState(RS_LIGHTING, 0);
        DrawModelFrames();
        m_pDevice->SetRenderState(RS_LIGHTING, 1);
    }
    if (!m_bDepthTest) m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    EndModelDraw();
    // Runs while the world matrix is still pushed; DrawDebug sets the device's world itself.
    if (s_bDebugDraw) DrawDebug();
    // Balances the push in BeginModelDraw.
    PopWorld();
    return 1;
}

int C3DObject::DrawBillboard(float fTime)
{
    if (!m_pShader) return 0;
    // A negative width flips the quad, reversing its winding, so the cull mode is swapped for the
    // draw and put back after it.
    const bool bFlipped = m_fBillboardWidth < 0.0f;
    // Depth is tested but not written while billboards are drawn.
    m_pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_OFF);
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    if (bFlipped) m_pDevice->SetRenderState(RS_CULLMODE, CULL_CW);
    // With no camera, the default quaternion is used.
    const CQuaternion qCamera = m_pDevice->GetCamera() ? m_pDevice->GetCamera()->GetOrientation() : CQuaternion();
    for (int nPass = 0; nPass < m_pShader->GetPassCount(); ++nPass) {
        m_pShader->BeginPass(nPass, fTime);
        m_pDevice->DrawBillboard(m_vPosition, m_fBillboardWidth, m_fBillboardHeight, 0xffffffffu, qCamera,
                                 m_vRotation.z);
        m_pShader->EndPass(nPass);
    }
    if (bFlipped) m_pDevice->SetRenderState(RS_CULLMODE, CULL_CCW);
    m_pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_ON);
    return 1;
}

void C3DObject::BeginModelDraw() const
{
    SetWorldOnStack(m_world);
    // A mirrored object's triangles wind the other way.
    if (IsMirrored()) m_pDevice->SetRenderState(RS_CULLMODE, CULL_CW);
}

void C3DObject::EndModelDraw() const
{
    if (IsMirrored()) m_pDevice->SetRenderState(RS_CULLMODE, CULL_CCW);
}

int C3DObject::DrawWithShader(CShader* pShader, float fTime)
{
    if (!m_pDevice || !pShader || m_bBillboard || !m_bVisible || !m_pModel) return 0;
    BeginModelDraw();
    for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
        pShader->BeginPass(nPass, fTime);
        // A blend of 0 draws frame 0 whatever the range. After SetFrame(5), the blend is 5, so
        // frames 5 to 5 are drawn blended.
        if (m_fFrameBlend == 0.0f) {
            m_pModel->DrawFrame(m_pDevice, 0);
        } else {
            m_pModel->DrawBlended(m_pDevice, m_nFrameStart, m_nFrameEnd, m_fFrameBlend);
        }
        pShader->EndPass(nPass);
    }
    EndModelDraw();
    PopWorld();
    return 1;
}

int C3DObject::DrawShadow()
{
    if (!m_pDevice || !m_pShadowVolume || !m_pModel) return 0;
    SetWorldOnStack(m_world);
    // Answers whether the volume was rebuilt in this call.
    const int bRebuilt = m_bShadowDirty;
    if (m_bShadowDirty) RebuildShadow();
    // Front faces count up and back faces down; a mirrored object's winding is
    // reversed, so the cull modes of the two passes swap.
    if (IsMirrored()) {
        m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_INCR);
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_CW);
        m_pShadowVolume->Draw(m_pDevice);
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_CCW);
        m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_DECR);
        m_pShadowVolume->Draw(m_pDevice);
    } else {
        m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_INCR);
        m_pShadowVolume->Draw(m_pDevice);
        m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_DECR);
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_CW);
        m_pShadowVolume->Draw(m_pDevice);
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_CCW);
    }
    PopWorld();
    return bRebuilt;
}

void C3DObject::RebuildShadow()
{
    // The light direction in the object's own coordinates, as long as the shadow.
    CMatrix inverse = m_world;
    inverse.Inverse();
    CVector3 vLight = inverse.TransformVector(CVector3(0.4f, -0.5f, 1.0f));
    // Negated so that the volume extends away from the light, with its length scaled by
    // m_fShadowLength.
    vLight *= -m_fShadowLength;
    if (m_nFrameStart == m_nFrameEnd) {
        m_pShadowVolume->Build(vLight);
    } else {
        m_pShadowVolume->BuildBlended(vLight, m_nFrameStart, m_nFrameEnd, m_fFrameBlend);
    }
    m_bShadowDirty = 0;
}

void C3DObject::Write(CStr* pText, int nDepth, const C3DObject* pTemplate) const
{
    if (!pText) return;
    std::string text;
    Write(&text, nDepth, pTemplate);
    *pText += text.c_str();
}

void C3DObject::Write(std::string* pText, int nDepth, const C3DObject* pTemplate) const
{
    if (!pText) return;
    // What reading the entry back starts from: the template of the same name, else the defaults.
    const C3DObject defaults(nullptr, "", nullptr);
    const C3DObject& base = pTemplate ? *pTemplate : defaults;
    CStr line;
    CStr vector;
    auto WriteVector = [&](const char* pszFormat, const char* pszKey, const CVector3& v, const CVector3& vBase) {
        // Values equal to the base are left out, since reading the entry back starts from the base
        // anyway.
        if (v == vBase) return;
        CScript::FormatVector(&vector, v);
        line.Format(pszFormat, pszKey, vector.GetText());
        CScript::WriteIndentedLine(pText, line.GetText(), nDepth + 1);
    };
    line.Format("3DO %s", m_name.c_str());
    CScript::WriteIndentedLine(pText, line.GetText(), nDepth);
    CScript::WriteIndentedLine(pText, "{", nDepth);
    WriteVector("%s %s", "POSREL", m_vPosRel, base.m_vPosRel);
    // ROT carries the axis order word "xyz" before the vector.
    WriteVector("%s xyz %s", "ROT", m_vRot, base.m_vRot);
    WriteVector("%s %s", "SCAL", m_vScal, base.m_vScal);
    // The ID is written only when it differs from the base.
    if (m_nId != base.m_nId) {
        line.Format("%s %d", "ID", m_nId);
        CScript::WriteIndentedLine(pText, line.GetText(), nDepth + 1);
    }
    CScript::WriteIndentedLine(pText, "}", nDepth);
}

void C3DObject::SetDebugDraw(int bOn) { s_bDebugDraw = bOn; }

int C3DObject::GetDebugDraw() { return s_bDebugDraw; }
