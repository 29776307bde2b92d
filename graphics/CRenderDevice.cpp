/*
 * Implements the device-independent part of the renderer: lookup tables for vertex sizes, format
 * bytes, primitive counts and default states; kept copies of transforms, viewport and lights;
 * loaders that log their progress; immediate drawing helpers; and screen-to-world geometry. Each
 * drawing helper builds its vertices on the CPU and passes them to DrawThroughBuffer.
 * DrawThroughBuffer splits them to fit one of the three shared buffers (PNT1, PCT2, PRC2T1), and
 * DrawBatch draws each piece through SetVertexBuffer and DrawPrimitive. CreateBase sets the buffer
 * counts, so it must come before CreateSharedBuffers. Resources register through AttachResource
 * and are detached by Destroy and by the destructor.
 */
#include "graphics/CRenderDevice.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CLogFile.h"
#include "graphics/CMatrixStack.h"
#include "graphics/CModel.h"
#include "graphics/CRendererResource.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "graphics/CVertexBuffer.h"

IMPLEMENT_ABSTRACT_CLASS(CRenderDevice, CObject)

namespace {

constexpr uint32_t kOpaqueBlue = 0xFF0000FFu;
constexpr uint32_t kOpaqueGreen = 0xFF00FF00u;
constexpr uint32_t kOpaqueRed = 0xFFFF0000u;
constexpr float kPi = 3.14159265358979323846f;

// v at unit length (through the reciprocal length); a zero or non-finite
// length leaves v as it is.
CVector3 Normalised(const CVector3& v)
{
    // The test is negated so that a NaN squared length also returns v unchanged.
    float fLength2 = v.Dot(v);
    if (!(fLength2 > 0.0f)) return v;
    return v * (1.0f / std::sqrt(fLength2));
}

// The plane through a point with a normal, oriented so that vInside lies on
// its non-negative side.
CRenderPlane PlaneThrough(const CVector3& vPoint, const CVector3& vNormal, const CVector3& vInside)
{
    CVector3 n = vNormal;
    // Flips the normal when vInside is behind it. The plane is n·p + d with d = -n·vPoint, so
    // n·vInside + d comes out non-negative.
    if (n.Dot(vInside - vPoint) < 0.0f) n = -n;
    CRenderPlane plane = {n.x, n.y, n.z, -n.Dot(vPoint)};
    return plane;
}

// Counts the whole primitives that nVertices make; leftover vertices of a list are dropped.
// Example: 7 vertices of a triangle list give 2 triangles, and a strip or fan of 2 vertices gives
// none.
int PrimitivesOf(int nType, int nVertices)
{
    switch (nType) {
    case PT_POINTLIST:
        return nVertices;
    case PT_LINELIST:
        return nVertices / 2;
    case PT_LINESTRIP:
        return nVertices > 1 ? nVertices - 1 : 0;
    case PT_TRIANGLELIST:
        return nVertices / 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
        return nVertices > 2 ? nVertices - 2 : 0;
    default:
        return 0;
    }
}

SVertexPCT2 MakePCT2(const CVector3& p, uint32_t nColor, float u, float v)
{
    // The second texture coordinate pair is always zero.
    SVertexPCT2 vertex = {p.x, p.y, p.z, nColor, u, v, 0.0f, 0.0f};
    return vertex;
}

// A caller's grid of points for DrawGrid: point (c, r) is three floats at
// pBytes + stride x (r x columns + c).
struct SGridPoints {
    const uint8_t* pBytes;
    int nStride;
    int nColumns;
    int nRows;

    // Both factors are widened to size_t before multiplying, so the product is not formed in int.
    size_t Count() const { return static_cast<size_t>(nColumns) * static_cast<size_t>(nRows); }
    size_t Index(int c, int r) const { return static_cast<size_t>(r) * static_cast<size_t>(nColumns) + c; }
    CVector3 At(int c, int r) const
    {
        float a[3];
        // memcpy reads the three floats without needing the caller's bytes to be aligned for
        // float.
        std::memcpy(a, pBytes + static_cast<size_t>(nStride) * Index(c, r), sizeof(a));
        return CVector3(a[0], a[1], a[2]);
    }
};

// The two triangles of grid cell (c, r) as point offsets (dc, dr), and the
// same wound the other way.
const int kGridCell[6][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}};
// Each triangle of kGridCell with its first two corners swapped, which reverses its winding.
const int kGridCellReversed[6][2] = {{1, 1}, {0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 1}};

// Each point's normal: the normalised sum of the face normals of the
// triangles that use it, in every cell around it; negated when reversed.
std::vector<CVector3> SmoothGridNormals(const SGridPoints& grid, int bReverse)
{
    std::vector<CVector3> aNormals(grid.Count(), CVector3(0.0f, 0.0f, 0.0f));
    // Both loops stop one short, so only cells that have a point to their right and below are
    // visited.
    for (int r = 0; r + 1 < grid.nRows; ++r) {
        for (int c = 0; c + 1 < grid.nColumns; ++c) {
            for (int t = 0; t < 2; ++t) {
                const int* a = kGridCell[3 * t];
                const int* b = kGridCell[3 * t + 1];
                const int* d = kGridCell[3 * t + 2];
                const CVector3 pa = grid.At(c + a[0], r + a[1]);
                // The cross product is not normalised, so larger triangles weigh more in each
                // point's sum.
                const CVector3 n = (grid.At(c + b[0], r + b[1]) - pa).Cross(grid.At(c + d[0], r + d[1]) - pa);
                // Each of the triangle's three corners adds the same face normal.
                for (const int* k : {a, b, d}) {
                    CVector3& sum = aNormals[grid.Index(c + k[0], r + k[1])];
                    sum += n;
                }
            }
        }
    }
    // Sums are always formed with kGridCell's winding and then negated for a reversed grid. A
    // point whose sum is zero stays zero.
    for (CVector3& n : aNormals) n = Normalised(n) * (bReverse ? -1.0f : 1.0f);
    return aNormals;
}

// One character quad of screen text before it is written out.
struct SGlyphQuad {
    // Screen edges first, then the texture rectangle. The texture is the glyph's atlas for outline
    // fonts and null for others.
    float fLeft, fTop, fRight, fBottom;
    float fLeftU, fTopV, fRightU, fBottomV;
    CTexture2D* pTexture;
};

// Outline glyphs are made at their first request, and a font may clear its
// atlases before it makes the next glyph: requesting every glyph of a text
// once before laying it out keeps the answers of the layout stable.
void PrepareGlyphs(CVectorFont* pFont, const char* pszText, int nLength)
{
    // Does nothing for fonts that are not outline. Code 10 is treated as a line break elsewhere in
    // this file, so no glyph is requested for it.
    if (!pFont->IsOutline()) return;
    for (int i = 0; i < nLength; ++i) {
        const unsigned char nCode = static_cast<unsigned char>(pszText[i]);
        if (nCode != 10) pFont->GetGlyph(nCode, 0);
    }
}

// Where and how large screen text is laid out.
struct SScreenTextLayout {
    CVector3 vPosition;
    int nTextureWidth;
    int nTextureHeight;
    float fScaleX;
    float fScaleY;
    float fSpacing;
};

// The quads of a screen text: the pen starts at the position; a line feed
// goes back to the start x one line lower; every other character takes its
// glyph's width x scale, then the spacing x scale. Texture coordinates span
// the glyph's cell (font height truncated); an outline font's atlas size
// replaces the given texture size.
std::vector<SGlyphQuad> LayOutScreenText(CVectorFont* pFont, const char* pszText, int nLength,
                                         const SScreenTextLayout& layout)
{
    const int bOutline = pFont->IsOutline();
    // The v span uses the font height truncated to an integer, while the quad height uses the
    // untruncated height times fScaleY.
    const float fFontHeight = static_cast<float>(static_cast<int>(pFont->GetHeight()));
    const float fLineHeight = pFont->GetHeight() * layout.fScaleY;
    // An outline font indexes its own square atlas; other fonts divide by the caller's texture
    // size. A size of zero or less becomes 1 so that the divisions below stay finite.
    float fTexWidth = static_cast<float>(bOutline ? pFont->GetTextureSize() : layout.nTextureWidth);
    float fTexHeight = static_cast<float>(bOutline ? pFont->GetTextureSize() : layout.nTextureHeight);
    if (fTexWidth <= 0.0f) fTexWidth = 1.0f;
    if (fTexHeight <= 0.0f) fTexHeight = 1.0f;

    PrepareGlyphs(pFont, pszText, nLength);
    std::vector<SGlyphQuad> aQuads;
    aQuads.reserve(static_cast<size_t>(nLength));
    float fPenX = layout.vPosition.x, fPenY = layout.vPosition.y;
    for (int i = 0; i < nLength; ++i) {
        const unsigned char nCode = static_cast<unsigned char>(pszText[i]);
        if (nCode == 10) {
            fPenX = layout.vPosition.x;
            fPenY += fLineHeight;
            continue;
        }
        const CFontGlyph* pGlyph = pFont->GetGlyph(nCode, 0);
        // A character with no glyph is skipped and does not move the pen.
        if (!pGlyph) continue;
        const float fRight = fPenX + layout.fScaleX * pGlyph->nWidth;
        // Example: a glyph at nX = 32, width 8, in a 256 atlas spans u from 0.125 to 0.15625.
        aQuads.push_back({fPenX, fPenY, fRight, fPenY + fLineHeight, pGlyph->nX / fTexWidth,
                          pGlyph->nY / fTexHeight, (pGlyph->nX + pGlyph->nWidth) / fTexWidth,
                          (pGlyph->nY + fFontHeight) / fTexHeight, bOutline ? pGlyph->pTexture : nullptr});
        // The spacing is scaled by fScaleX too, so fSpacing is in the same units as glyph widths.
        fPenX = fRight + layout.fScaleX * layout.fSpacing;
    }
    return aQuads;
}

// The two triangles of a quad (corners 0, 1, 2 and 1, 3, 2: top left, top
// right, bottom left, bottom right), each corner moved by the matrix if any.
void AppendQuadVertices(const SGlyphQuad& quad, float z, uint32_t nColor, const CMatrix* pMatrix,
                        std::vector<SVertexPRC2T1>* pVertices)
{
    // Each corner has rhw 1.0 and 0 in its sixth field. Both texture coordinates come from the
    // quad's rectangle.
    SVertexPRC2T1 aCorners[4] = {
        {quad.fLeft, quad.fTop, z, 1.0f, nColor, 0, quad.fLeftU, quad.fTopV},
        {quad.fRight, quad.fTop, z, 1.0f, nColor, 0, quad.fRightU, quad.fTopV},
        {quad.fLeft, quad.fBottom, z, 1.0f, nColor, 0, quad.fLeftU, quad.fBottomV},
        {quad.fRight, quad.fBottom, z, 1.0f, nColor, 0, quad.fRightU, quad.fBottomV}};
    if (pMatrix) {
        for (SVertexPRC2T1& corner : aCorners) {
            // The matrix moves the full corner, z included.
            const CVector3 p = pMatrix->TransformPoint(CVector3(corner.x, corner.y, corner.z));
            corner.x = p.x;
            corner.y = p.y;
            corner.z = p.z;
        }
    }
    // Both triangles share the edge between corners 1 and 2.
    static const int s_aOrder[6] = {0, 1, 2, 1, 3, 2};
    for (int k : s_aOrder) pVertices->push_back(aCorners[k]);
}

} // namespace

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

int CRenderDevice::GetVertexSize(unsigned int nFormat)
{
    // The position bits give the base size; then 12 bytes are added for a normal, 4 each for point
    // size, diffuse and specular, and 8 per texture-coordinate set. An unknown position kind adds
    // nothing. Example: FVF_XYZ, a normal and one set make 12 + 12 + 8 = 32.
    int nSize = 0;
    switch (nFormat & FVF_POSITION_MASK) {
    case FVF_XYZ:
        nSize = 12;
        break;
    case FVF_XYZRHW:
        nSize = 16;
        break;
    case FVF_XYZB1:
        nSize = 16;
        break;
    case FVF_XYZB2:
        nSize = 20;
        break;
    case FVF_XYZB3:
        nSize = 24;
        break;
    case FVF_XYZB4:
        nSize = 28;
        break;
    default:
        break;
    }
    if (nFormat & FVF_NORMAL) nSize += 12;
    if (nFormat & FVF_PSIZE) nSize += 4;
    if (nFormat & FVF_DIFFUSE) nSize += 4;
    if (nFormat & FVF_SPECULAR) nSize += 4;
    nSize += static_cast<int>((nFormat & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT) * 8;
    return nSize;
}

int CRenderDevice::GetFormatBytes(int nFormat)
{
    static const int s_aBytes[FMT_COUNT] = {0, 3, 4, 4, 2, 2, 2, 2, 1, 1, 2, 2, 4, 4, 2, 1, 1,
                                            2, 1, 2, 2, 4, 4, 4, 4, 2, 4, 2, 4, 2, 4, 4, 2, 4};
    // A format outside the table answers 0 instead of being looked up.
    if (nFormat < 0 || nFormat >= FMT_COUNT) return 0;
    return s_aBytes[nFormat];
}

int CRenderDevice::GetPrimitiveVertexCount(int nType, int nPrimitives)
{
    // Above this count a triangle list's vertices no longer fit an int.
    if (nPrimitives <= 0 || nPrimitives > INT_MAX / 3 - 2) return 0;
    // Example: 5 triangles need 7 vertices as a strip and 15 as a list.
    switch (nType) {
    case PT_POINTLIST:
        return nPrimitives;
    case PT_LINELIST:
        return nPrimitives * 2;
    case PT_LINESTRIP:
        return nPrimitives + 1;
    case PT_TRIANGLELIST:
        return nPrimitives * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
        return nPrimitives + 2;
    default:
        return 0;
    }
}

// The values the states start with. A float state answers the bit pattern of its float, as for
// RS_FOGEND.
uint32_t CRenderDevice::GetDefaultRenderState(int nState)
{
    switch (nState) {
    case RS_ZENABLE:
        return DEPTH_ON;
    case RS_FILLMODE:
        return FILL_SOLID;
    case RS_SHADEMODE:
        return SHADE_GOURAUD;
    case RS_ZWRITEENABLE:
    case RS_LASTPIXEL:
    case RS_LIGHTING:
        return 1;
    case RS_SRCBLEND:
        return BLEND_ONE;
    case RS_CULLMODE:
        return CULL_CCW;
    case RS_ZFUNC:
        return CMP_LESSEQUAL;
    case RS_ALPHAFUNC:
    case RS_STENCILFUNC:
        return CMP_ALWAYS;
    case RS_FOGEND:
    case RS_FOGDENSITY:
        return 0x3F800000u; // 1.0f
    case RS_STENCILMASK:
    case RS_STENCILWRITEMASK:
    case RS_TEXTUREFACTOR:
        return 0xFFFFFFFFu;
    default:
        return 0; // off, blend zero, keep, no fog table, 0.0f, and the ignored states
    }
}

uint32_t CRenderDevice::GetDefaultTextureState(int nStage, int nState)
{
    // A stage or state out of range answers 0.
    if (nStage < 0 || nStage >= MAX_TEXTURE_STAGES || nState < 0 || nState >= TS_COUNT) return 0;
    switch (nState) {
    case TS_COLOROP:
        // Only stage 0 is active by default: it modulates the texture by the current colour and
        // takes alpha from the texture. Later stages are disabled.
        return nStage == 0 ? TOP_MODULATE : TOP_DISABLE;
    case TS_ALPHAOP:
        return nStage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    case TS_COLORARG1:
    case TS_ALPHAARG1:
        return TA_TEXTURE;
    case TS_COLORARG2:
    case TS_ALPHAARG2:
    case TS_COLORARG0:
    case TS_ALPHAARG0:
    case TS_RESULTARG:
        return TA_CURRENT;
    case TS_TEXCOORDINDEX:
        // Stage n reads texture-coordinate set n.
        return static_cast<uint32_t>(nStage);
    case TS_MAGFILTER:
    case TS_MINFILTER:
        return FILTER_POINT;
    case TS_MAXANISOTROPY:
        return 1;
    default:
        return 0; // wrap addressing, no mip filter, black border, no transform
    }
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

CRenderDevice::CRenderDevice()
{
    // Transforms are identity from construction, even before CreateBase runs.
    for (CMatrix& matrix : m_aTransforms)
        matrix.SetIdentity();
}

CRenderDevice::~CRenderDevice()
{
    // The implementation is gone already: detach first so that deleting the
    // shared buffers calls nothing back.
    DetachAllResources();
    delete m_pPNT1Buffer;
    delete m_pPCT2Buffer;
    delete m_pPRC2T1Buffer;
    delete m_pMatrixStack;
    delete m_pModeList;
}

// Records the viewport, the log and the three shared-buffer counts; CreateSharedBuffers makes the
// buffers later. Replaces the mode list and matrix stack, and resets every transform and all
// MAX_LIGHTS lights to a disabled white directional light along +z.
void CRenderDevice::CreateBase(CViewport* pViewport, int nPNT1Count, int nPCT2Count, int nPRC2T1Count,
                               CLogFile* pLog)
{
    m_pViewport = pViewport;
    m_pLog = pLog;
    m_nPNT1Count = nPNT1Count;
    m_nPCT2Count = nPCT2Count;
    m_nPRC2T1Count = nPRC2T1Count;
    // Deleting the old objects first lets CreateBase run again without keeping two copies.
    delete m_pModeList;
    m_pModeList = new CArray<CDisplayMode>();
    delete m_pMatrixStack;
    m_pMatrixStack = new CMatrixStack();
    for (CMatrix& matrix : m_aTransforms)
        matrix.SetIdentity();
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        CRenderLight light = {};
        light.nType = LIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        light.Direction = CVector3(0.0f, 0.0f, 1.0f);
        light.Attenuation0 = 1.0f;
        m_aLights[i] = light;
        m_abLightEnabled[i] = 0;
    }
}

int CRenderDevice::CreateSharedBuffers()
{
    // Releases any earlier buffers first, so a repeated call rebuilds them.
    ReleaseSharedBuffers();
    struct SShared {
        CVertexBuffer** ppBuffer;
        int nCount;
        unsigned int nFormat;
    };
    const SShared aShared[3] = {{&m_pPNT1Buffer, m_nPNT1Count, VF_PNT1},
                                {&m_pPCT2Buffer, m_nPCT2Count, VF_PCT2},
                                {&m_pPRC2T1Buffer, m_nPRC2T1Count, VF_PRC2T1}};
    for (const SShared& shared : aShared) {
        // A count of zero means that buffer is not made, and its pointer stays null.
        if (shared.nCount == 0) continue;
        // Fails for negative counts and for counts whose byte size, the count times 32, would
        // overflow int.
        int bOk = shared.nCount > 0 && shared.nCount <= INT_MAX / 32;
        if (bOk) {
            *shared.ppBuffer = new CVertexBuffer();
            bOk = (*shared.ppBuffer)
                      ->Create(shared.nCount * 32, shared.nFormat, POOL_DEFAULT, USAGE_SHARED_BUFFER, this);
        }
        if (!bOk) {
            // Any failure tears down everything made so far through Destroy, including the mode
            // list and matrix stack, and answers 0.
            Destroy();
            return 0;
        }
    }
    return 1;
}

void CRenderDevice::ReleaseSharedBuffers()
{
    delete m_pPNT1Buffer;
    delete m_pPCT2Buffer;
    delete m_pPRC2T1Buffer;
    // Nulling the pointers lets the destructor and later calls delete them again without harm.
    m_pPNT1Buffer = m_pPCT2Buffer = m_pPRC2T1Buffer = nullptr;
}

int CRenderDevice::Destroy()
{
    ReleaseSharedBuffers();
    delete m_pMatrixStack;
    m_pMatrixStack = nullptr;
    delete m_pModeList;
    m_pModeList = nullptr;
    DetachAllResources();
    return 1;
}

void CRenderDevice::AttachResource(CRendererResource* pResource)
{
    // Null is ignored, and the set holds each resource once however often it is attached.
    if (pResource) m_resources.insert(pResource);
}

void CRenderDevice::DetachResource(CRendererResource* pResource)
{
    // Erasing a resource that is not in the set does nothing.
    m_resources.erase(pResource);
}

void CRenderDevice::DetachAllResources()
{
    // The set is swapped out first, so m_resources is empty before any callback runs. A
    // DetachResource made from DetachFromDevice then erases from the empty set, not from the set
    // being walked.
    std::unordered_set<CRendererResource*> resources;
    resources.swap(m_resources);
    for (CRendererResource* pResource : resources)
        pResource->DetachFromDevice();
}

// ---------------------------------------------------------------------------
// Kept state
// ---------------------------------------------------------------------------

int CRenderDevice::StoreTransform(int nKind, const CMatrix& matrix)
{
    // Only records the matrix in the device's array; nothing else is called.
    if (nKind < 0 || nKind >= TRANSFORM_COUNT) return 0;
    m_aTransforms[nKind] = matrix;
    return 1;
}

int CRenderDevice::GetTransform(int nKind, CMatrix* pMatrix)
{
    if (!pMatrix || nKind < 0 || nKind >= TRANSFORM_COUNT) return 0;
    *pMatrix = m_aTransforms[nKind];
    return 1;
}

int CRenderDevice::GetViewport(CRenderViewport* pViewport)
{
    if (!pViewport) return 0;
    *pViewport = m_viewRect;
    return 1;
}

int CRenderDevice::StoreLight(int nIndex, const CRenderLight* pLight)
{
    if (!pLight || nIndex < 0 || nIndex >= MAX_LIGHTS) return 0;
    m_aLights[nIndex] = *pLight;
    return 1;
}

int CRenderDevice::GetLight(int nIndex, CRenderLight* pLight)
{
    if (!pLight || nIndex < 0 || nIndex >= MAX_LIGHTS) return 0;
    *pLight = m_aLights[nIndex];
    return 1;
}

int CRenderDevice::StoreLightEnable(int nIndex, int bEnable)
{
    if (nIndex < 0 || nIndex >= MAX_LIGHTS) return 0;
    // Any non-zero value is stored as 1.
    m_abLightEnabled[nIndex] = bEnable ? 1 : 0;
    return 1;
}

int CRenderDevice::GetLightEnable(int nIndex, int* pbEnable)
{
    if (!pbEnable || nIndex < 0 || nIndex >= MAX_LIGHTS) return 0;
    *pbEnable = m_abLightEnabled[nIndex];
    return 1;
}

// ---------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------

// --- Models (CModel) ---------------------------------------------------------

int CRenderDevice::LoadModel(const char* pszFileName, CModel** ppModel)
{
    if (!pszFileName || !ppModel) return 0;
    // The new model goes back through ppModel even when loading fails, so the caller owns it
    // either way and frees it with DeleteModel. LoadTexture and LoadFont below do the same.
    CModel* pModel = new CModel();
    pModel->SetClass(CModel::GetClass());
    *ppModel = pModel;
    // The log line is written in two parts: the file name before loading, then ok or failed on the
    // same line.
    if (m_pLog) m_pLog->Printf("loading %s... ", pszFileName);
    // The model's reason for a failure goes on its own line behind "failed".
    int bOk = pModel->Load(this, pszFileName, 0);
    if (m_pLog) m_pLog->Write(bOk ? "ok\n" : "failed\n");
    if (!bOk) pModel->LogLoadError(this, pszFileName);
    return bOk;
}

int CRenderDevice::DeleteModel(CModel* pModel)
{
    // Answers 1 always; delete of null does nothing.
    delete pModel;
    return 1;
}

// --- Textures and fonts ----------------------------------------------------

int CRenderDevice::LoadTexture(const char* pszFileName, CTexture2D** ppTexture)
{
    if (!pszFileName || !ppTexture) return 0;
    CTexture2D* pTexture = new CTexture2D();
    *ppTexture = pTexture;
    if (m_pLog) m_pLog->Printf("loading %s... ", pszFileName);
    int bOk = pTexture->LoadTGA(pszFileName, POOL_DEFAULT, 0, this);
    if (m_pLog) m_pLog->Write(bOk ? "ok\n" : "failed\n");
    return bOk;
}

int CRenderDevice::LoadFont(const char* pszFileName, CVectorFont** ppFont)
{
    if (!pszFileName || !ppFont) return 0;
    CVectorFont* pFont = new CVectorFont();
    *ppFont = pFont;
    if (m_pLog) m_pLog->Printf("loading %s... ", pszFileName);
    int bOk = pFont->Load(pszFileName, this);
    if (m_pLog) m_pLog->Write(bOk ? "ok\n" : "failed\n");
    return bOk;
}

int CRenderDevice::DeleteTexture(CTexture2D* pTexture)
{
    delete pTexture;
    return 1;
}

int CRenderDevice::DeleteFont(CVectorFont* pFont)
{
    delete pFont;
    return 1;
}

// ---------------------------------------------------------------------------
// Immediate drawing
// ---------------------------------------------------------------------------

int CRenderDevice::DrawBatch(CVertexBuffer* pBuffer, int nType, const void* pVertices, int nCount,
                             int nVertexSize)
{
    const int nPrimitives = PrimitivesOf(nType, nCount);
    // Vertices that form no whole primitive count as done: answers 1 without locking.
    if (nPrimitives <= 0) return 1;
    void* pData = nullptr;
    // Locks nCount × nVertexSize bytes from offset 0 with discard, since each batch overwrites the
    // buffer from its start. DrawThroughBuffer keeps nCount within the capacity.
    if (!pBuffer->Lock(0, nCount * nVertexSize, &pData, LOCK_DISCARD) || !pData) return 0;
    std::memcpy(pData, pVertices, static_cast<size_t>(nCount) * static_cast<size_t>(nVertexSize));
    pBuffer->Unlock();
    if (!SetVertexBuffer(0, pBuffer, 0)) return 0;
    return DrawPrimitive(nType, 0, nPrimitives);
}

int CRenderDevice::DrawThroughBuffer(CVertexBuffer* pBuffer, int nCapacity, int nType, const void* pVertices,
                                     int nCount, int nVertexSize)
{
    // Null buffer or vertices, a capacity or vertex size of zero or less, or a negative count
    // fail.
    if (!pBuffer || nCapacity <= 0 || !pVertices || nVertexSize <= 0 || nCount < 0) return 0;
    if (nCount <= nCapacity) return DrawBatch(pBuffer, nType, pVertices, nCount, nVertexSize);

    // Too many vertices for the buffer: lists go in whole primitives; strips
    // repeat the vertices they share, triangle strips advance by an even
    // count so that the winding stays; fans repeat the centre.
    const uint8_t* pSource = static_cast<const uint8_t*>(pVertices);
    const size_t nStride = static_cast<size_t>(nVertexSize);
    auto at = [&](int i) { return pSource + static_cast<size_t>(i) * nStride; };
    switch (nType) {
    case PT_POINTLIST:
    case PT_LINELIST:
    case PT_TRIANGLELIST: {
        const int nPer = GetPrimitiveVertexCount(nType, 1);
        // Each batch is the capacity rounded down to whole primitives. Example: capacity 100 for a
        // triangle list gives batches of 99 vertices, 33 triangles each.
        const int nBatch = nCapacity / nPer * nPer;
        if (nBatch <= 0) return 0;
        // Runs while at least one whole primitive is left; the last batch drops a trailing partial
        // primitive.
        for (int nStart = 0; nStart + nPer <= nCount; nStart += nBatch) {
            int n = nCount - nStart < nBatch ? nCount - nStart : nBatch;
            if (!DrawBatch(pBuffer, nType, at(nStart), n / nPer * nPer, nVertexSize)) return 0;
        }
        return 1;
    }
    case PT_LINESTRIP: {
        if (nCapacity < 2) return 0;
        // Each batch starts at the previous batch's last vertex, so the strip stays joined and the
        // step is capacity - 1. Example: 250 vertices with capacity 100 give batches at 0, 99 and
        // 198 of 100, 100 and 52 vertices.
        for (int nStart = 0; nStart + 1 < nCount; nStart += nCapacity - 1) {
            int n = nCount - nStart < nCapacity ? nCount - nStart : nCapacity;
            if (!DrawBatch(pBuffer, nType, at(nStart), n, nVertexSize)) return 0;
        }
        return 1;
    }
    case PT_TRIANGLESTRIP: {
        // An odd capacity loses one vertex, so batches advance by an even nBatch - 2. Every batch
        // then begins on an even triangle of the strip, and the winding is kept. Example: capacity
        // 101 gives batches of 100 starting at 0, 98 and 196.
        const int nBatch = (nCapacity - 2) % 2 ? nCapacity - 1 : nCapacity;
        // A batch of 2 would advance by 0, so batches under 4 are refused.
        if (nBatch < 4) return 0;
        for (int nStart = 0; nStart + 2 < nCount; nStart += nBatch - 2) {
            int n = nCount - nStart < nBatch ? nCount - nStart : nBatch;
            if (!DrawBatch(pBuffer, nType, at(nStart), n, nVertexSize)) return 0;
        }
        return 1;
    }
    case PT_TRIANGLEFAN: {
        if (nCapacity < 3) return 0;
        std::vector<uint8_t> aBatch;
        // Each batch is the centre vertex followed by up to capacity - 1 rim vertices.
        // Neighbouring batches share one rim vertex, so the step is capacity - 2. Example: 12
        // vertices with capacity 6 give rims 1–5, 5–9 and 9–11.
        for (int nRim = 1; nRim + 1 < nCount; nRim += nCapacity - 2) {
            int nRimCount = nCount - nRim < nCapacity - 1 ? nCount - nRim : nCapacity - 1;
            // The batch is rebuilt from the centre vertex each time; assign reuses the vector's
            // storage.
            aBatch.assign(at(0), at(1));
            aBatch.insert(aBatch.end(), at(nRim), at(nRim + nRimCount));
            if (!DrawBatch(pBuffer, nType, aBatch.data(), nRimCount + 1, nVertexSize)) return 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

void CRenderDevice::SetBillboardWorld(const CVector3& vPosition, const CQuaternion& qCameraOrientation)
{
    CMatrix rotation;
    // For a unit quaternion the conjugate is the inverse, so the camera's rotation is undone and
    // the local x-y plane faces the camera. The product applies the rotation first and the move to
    // vPosition second.
    rotation.FromQuaternion(qCameraOrientation.Conjugated());
    CMatrix translation;
    translation.SetTranslation(vPosition.x, vPosition.y, vPosition.z);
    SetTransform(TRANSFORM_WORLD, rotation * translation);
}

int CRenderDevice::DrawBillboard(const CVector3& vPosition, float fHalfWidth, float fHalfHeight,
                                 uint32_t nColor, const CQuaternion& qCameraOrientation, float fRoll)
{
    if (GetPCT2Count() < 4) return 0;
    const float w = fHalfWidth, h = fHalfHeight;
    // A non-finite roll is treated as no roll.
    const float c = std::isfinite(fRoll) ? std::cos(fRoll) : 1.0f;
    const float s = std::isfinite(fRoll) ? std::sin(fRoll) : 0.0f;
    auto corner = [c, s](float x, float y) { return CVector3(c * x - s * y, s * x + c * y, 0.0f); };
    // Strip order is top left, top right, bottom left, bottom right, with v growing downward.
    const SVertexPCT2 aVertices[4] = {MakePCT2(corner(-w, h), nColor, 0.0f, 0.0f),
                                      MakePCT2(corner(w, h), nColor, 1.0f, 0.0f),
                                      MakePCT2(corner(-w, -h), nColor, 0.0f, 1.0f),
                                      MakePCT2(corner(w, -h), nColor, 1.0f, 1.0f)};
    CMatrix previous;
    // The kept world matrix is saved here and set back after the draw, whether the draw succeeds
    // or not.
    GetTransform(TRANSFORM_WORLD, &previous);
    SetBillboardWorld(vPosition, qCameraOrientation);
    int bOk =
        DrawThroughBuffer(m_pPCT2Buffer, m_nPCT2Count, PT_TRIANGLESTRIP, aVertices, 4, sizeof(SVertexPCT2));
    SetTransform(TRANSFORM_WORLD, previous);
    return bOk;
}

int CRenderDevice::DrawRect(const CVector3& vPosition, float fWidth, float fHeight, uint32_t nColor,
                            float fLeftU, float fTopV, float fRightU, float fBottomV)
{
    const float x = vPosition.x, y = vPosition.y, z = vPosition.z;
    const SVertexPRC2T1 aVertices[4] = {{x, y, z, 1.0f, nColor, 0, fLeftU, fTopV},
                                        {x + fWidth, y, z, 1.0f, nColor, 0, fRightU, fTopV},
                                        {x, y + fHeight, z, 1.0f, nColor, 0, fLeftU, fBottomV},
                                        {x + fWidth, y + fHeight, z, 1.0f, nColor, 0, fRightU, fBottomV}};
    if (GetPRC2T1Count() < 4) return 0;
    return DrawThroughBuffer(m_pPRC2T1Buffer, m_nPRC2T1Count, PT_TRIANGLESTRIP, aVertices, 4,
                             sizeof(SVertexPRC2T1));
}

int CRenderDevice::DrawRotatedRect(const CVector3& vCentre, float fWidth, float fHeight, uint32_t nColor,
                                   float fAngle)
{
    if (GetPRC2T1Count() < 4) return 0;
    // Rotates the corners by -fAngle about the centre. With fAngle = 0 the result is an
    // axis-aligned fWidth × fHeight rectangle centred on vCentre.
    const float c = std::cos(-fAngle), s = std::sin(-fAngle);
    const float aCorners[4][4] = {{-fWidth / 2, -fHeight / 2, 0.0f, 0.0f},
                                  {fWidth / 2, -fHeight / 2, 1.0f, 0.0f},
                                  {-fWidth / 2, fHeight / 2, 0.0f, 1.0f},
                                  {fWidth / 2, fHeight / 2, 1.0f, 1.0f}};
    SVertexPRC2T1 aVertices[4];
    for (int i = 0; i < 4; ++i) {
        const float x = aCorners[i][0], y = aCorners[i][1];
        aVertices[i] = {vCentre.x + x * c - y * s,
                        vCentre.y + x * s + y * c,
                        vCentre.z,
                        1.0f,
                        nColor,
                        0,
                        aCorners[i][2],
                        aCorners[i][3]};
    }
    return DrawThroughBuffer(m_pPRC2T1Buffer, m_nPRC2T1Count, PT_TRIANGLESTRIP, aVertices, 4,
                             sizeof(SVertexPRC2T1));
}

int CRenderDevice::DrawScreenText(const CVector3& vPosition, const CMatrix* pMatrix, const char* pszText,
                                  int nLength, CVectorFont* pFont, int nTextureWidth, int nTextureHeight,
                                  uint32_t nColor, float fScaleX, float fScaleY, float fSpacing)
{
    // Empty text counts as success with nothing drawn, checked before the null checks.
    if (nLength <= 0) return 1;
    // The buffer must have room for at least one triangle.
    if (!pszText || !pFont || GetPRC2T1Count() < 3) return 0;
    const SScreenTextLayout layout = {vPosition, nTextureWidth, nTextureHeight, fScaleX, fScaleY, fSpacing};
    const std::vector<SGlyphQuad> aQuads = LayOutScreenText(pFont, pszText, nLength, layout);

    // Outline fonts: one run per atlas texture, bound for its characters.
    const int bOutline = pFont->IsOutline();
    // Runs after LayOutScreenText, which has already asked for every glyph of the text.
    if (bOutline) pFont->UploadTextures();
    std::vector<SVertexPRC2T1> aVertices;
    size_t nRunStart = 0;
    int bOk = 1;
    while (nRunStart < aQuads.size()) {
        size_t nRunEnd = nRunStart + 1;
        // A run is a longest stretch of consecutive quads on the same texture. Quads of a font
        // that is not outline all carry null and so form a single run.
        while (nRunEnd < aQuads.size() && aQuads[nRunEnd].pTexture == aQuads[nRunStart].pTexture)
            ++nRunEnd;
        aVertices.clear();
        for (size_t q = nRunStart; q < nRunEnd; ++q)
            AppendQuadVertices(aQuads[q], vPosition.z, nColor, pMatrix, &aVertices);
        // Only outline fonts bind a texture; otherwise whatever texture the caller bound is used.
        if (bOutline) SetTexture(0, aQuads[nRunStart].pTexture);
        if (!DrawThroughBuffer(m_pPRC2T1Buffer, m_nPRC2T1Count, PT_TRIANGLELIST, aVertices.data(),
                               static_cast<int>(aVertices.size()), sizeof(SVertexPRC2T1)))
            bOk = 0;
        nRunStart = nRunEnd;
    }
    return bOk;
}

int CRenderDevice::DrawText(const CVector3& vPosition, const char* pszText, int nLength, CVectorFont* pFont,
                            int nTextureWidth, int nTextureHeight, uint32_t nColor, float fScaleX,
                            float fScaleY, float fSpacing)
{
    return DrawScreenText(vPosition, nullptr, pszText, nLength, pFont, nTextureWidth, nTextureHeight, nColor,
                          fScaleX, fScaleY, fSpacing);
}

int CRenderDevice::DrawTransformedText(const CVector3& vPosition, const CMatrix& matrix, const char* pszText,
                                       int nLength, CVectorFont* pFont, int nTextureWidth, int nTextureHeight,
                                       uint32_t nColor, float fScaleX, float fScaleY, float fSpacing)
{
    return DrawScreenText(vPosition, &matrix, pszText, nLength, pFont, nTextureWidth, nTextureHeight, nColor,
                          fScaleX, fScaleY, fSpacing);
}

int CRenderDevice::DrawText3D(const CVector3& vPosition, const CQuaternion& qCameraOrientation,
                              const char* pszText, int nLength, CVectorFont* pFont, int nTextureWidth,
                              int nTextureHeight, uint32_t nColor, float fSize, float fHeight, float fSpacing)
{
    if (nLength <= 0) return 1;
    if (!pszText || !pFont || GetPCT2Count() < 3) return 0;
    // Sets the world transform to the billboard and leaves it set on return.
    SetBillboardWorld(vPosition, qCameraOrientation);
    const int bOutline = pFont->IsOutline();
    const float fFontHeight = static_cast<float>(static_cast<int>(pFont->GetHeight()));
    const float fQuadHeight = pFont->GetHeight() * fHeight;

    PrepareGlyphs(pFont, pszText, nLength);
    if (bOutline) pFont->UploadTextures();
    std::vector<SVertexPCT2> aVertices;
    CTexture2D* pRunTexture = nullptr;
    int bOk = 1;
    auto flush = [&]() {
        if (aVertices.empty()) return;
        if (bOutline) SetTexture(0, pRunTexture);
        if (!DrawThroughBuffer(m_pPCT2Buffer, m_nPCT2Count, PT_TRIANGLELIST, aVertices.data(),
                               static_cast<int>(aVertices.size()), sizeof(SVertexPCT2)))
            bOk = 0;
        aVertices.clear();
    };
    // The pen moves along local x from 0, and each quad stands on y = 0. Line feeds are looked up
    // as glyphs here, not treated as line breaks.
    float fPen = 0.0f;
    for (int i = 0; i < nLength; ++i) {
        const unsigned char nCode = static_cast<unsigned char>(pszText[i]);
        const CFontGlyph* pGlyph = pFont->GetGlyph(nCode, 0);
        if (!pGlyph) continue;
        float fTexWidth = static_cast<float>(nTextureWidth), fTexHeight = static_cast<float>(nTextureHeight);
        if (bOutline) {
            // A change of atlas draws the vertices gathered so far before the new texture's glyphs
            // begin.
            if (pGlyph->pTexture != pRunTexture) flush();
            pRunTexture = pGlyph->pTexture;
            fTexWidth = fTexHeight = static_cast<float>(pFont->GetTextureSize());
        }
        if (fTexWidth <= 0.0f) fTexWidth = 1.0f;
        if (fTexHeight <= 0.0f) fTexHeight = 1.0f;
        const float fLeftU = pGlyph->nX / fTexWidth, fRightU = (pGlyph->nX + pGlyph->nWidth) / fTexWidth;
        const float fTopV = pGlyph->nY / fTexHeight, fBottomV = (pGlyph->nY + fFontHeight) / fTexHeight;
        const float fRight = fPen + fSize * pGlyph->nWidth;
        // Two triangles per glyph: bottom left, top left, bottom right, then top left, top right,
        // bottom right.
        aVertices.push_back(MakePCT2(CVector3(fPen, 0.0f, 0.0f), nColor, fLeftU, fBottomV));
        aVertices.push_back(MakePCT2(CVector3(fPen, fQuadHeight, 0.0f), nColor, fLeftU, fTopV));
        aVertices.push_back(MakePCT2(CVector3(fRight, 0.0f, 0.0f), nColor, fRightU, fBottomV));
        aVertices.push_back(MakePCT2(CVector3(fPen, fQuadHeight, 0.0f), nColor, fLeftU, fTopV));
        aVertices.push_back(MakePCT2(CVector3(fRight, fQuadHeight, 0.0f), nColor, fRightU, fTopV));
        aVertices.push_back(MakePCT2(CVector3(fRight, 0.0f, 0.0f), nColor, fRightU, fBottomV));
        fPen = fRight + fSize * fSpacing;
    }
    // Draws the last run.
    flush();
    return bOk;
}

int CRenderDevice::DrawWireBox(const CVector3& vCentre, float fHalfX, float fHalfY, float fHalfZ,
                               const CVector3& vAxisX, const CVector3& vAxisY, const CVector3& vAxisZ,
                               uint32_t nColor)
{
    if (GetPCT2Count() < 2) return 0;
    // Full edge vectors along each axis. o is the corner reached by going minus every half extent
    // from the centre.
    const CVector3 ex = vAxisX * (2.0f * fHalfX);
    const CVector3 ey = vAxisY * (2.0f * fHalfY);
    const CVector3 ez = vAxisZ * (2.0f * fHalfZ);
    const CVector3 o = vCentre - vAxisX * fHalfX - vAxisY * fHalfY - vAxisZ * fHalfZ;
    // Corner i has the edges of its bits: 1 x, 2 y, 4 z.
    CVector3 aCorner[8];
    for (int i = 0; i < 8; ++i) {
        CVector3 p = o;
        if (i & 1) p += ex;
        if (i & 2) p += ey;
        if (i & 4) p += ez;
        aCorner[i] = p;
    }
    // Four edges along x (corner pairs differing in bit 1), then four along y (bit 2), then four
    // along z (bit 4).
    static const int s_aEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    SVertexPCT2 aVertices[24];
    for (int e = 0; e < 12; ++e) {
        aVertices[2 * e] = MakePCT2(aCorner[s_aEdges[e][0]], nColor, 0.0f, 0.0f);
        aVertices[2 * e + 1] = MakePCT2(aCorner[s_aEdges[e][1]], nColor, 0.0f, 0.0f);
    }
    return DrawThroughBuffer(m_pPCT2Buffer, m_nPCT2Count, PT_LINELIST, aVertices, 24, sizeof(SVertexPCT2));
}

int CRenderDevice::DrawWireSphere(const CVector3& vCentre, float fRadius, uint32_t nColor, int nSegments)
{
    // The segment count must lie between 1 and 65536.
    if (nSegments <= 0 || nSegments > 65536 || GetPCT2Count() < 2) return 0;
    const float fStep = 2.0f * kPi / static_cast<float>(nSegments);
    std::vector<SVertexPCT2> aCircles[3];
    // Each circle gets nSegments + 1 points, so it closes on its starting point.
    for (int i = 0; i <= nSegments; ++i) {
        const float c = std::cos(fStep * i), s = std::sin(fStep * i);
        // (r, 0, 0) about y, (r, 0, 0) about z, (0, 0, r) about x (row vectors).
        aCircles[0].push_back(MakePCT2(vCentre + CVector3(fRadius * c, 0.0f, -fRadius * s), nColor, 0, 0));
        aCircles[1].push_back(MakePCT2(vCentre + CVector3(fRadius * c, fRadius * s, 0.0f), nColor, 0, 0));
        aCircles[2].push_back(MakePCT2(vCentre + CVector3(0.0f, -fRadius * s, fRadius * c), nColor, 0, 0));
    }
    // Unbinds stage 0 so the lines draw untextured.
    SetTexture(0, nullptr);
    int bOk = 1;
    for (const std::vector<SVertexPCT2>& circle : aCircles) {
        if (!DrawThroughBuffer(m_pPCT2Buffer, m_nPCT2Count, PT_LINESTRIP, circle.data(),
                               static_cast<int>(circle.size()), sizeof(SVertexPCT2)))
            bOk = 0;
    }
    return bOk;
}

int CRenderDevice::DrawGrid(const void* pPoints, int nStride, int nColumns, int nRows, int bSmooth,
                            int bReverse)
{
    // The stride must hold at least three floats, and a grid needs at least 2 × 2 points.
    if (!pPoints || nStride < static_cast<int>(3 * sizeof(float)) || nColumns < 2 || nRows < 2) return 0;
    // At most 1 << 22 points, with the product formed in 64 bits.
    if (static_cast<int64_t>(nColumns) * nRows > (1 << 22) || GetPNT1Count() < 3) return 0;
    const SGridPoints grid = {static_cast<const uint8_t*>(pPoints), nStride, nColumns, nRows};
    const std::vector<CVector3> aNormals =
        bSmooth ? SmoothGridNormals(grid, bReverse)
                : std::vector<CVector3>(grid.Count(), CVector3(0.0f, 0.0f, 0.0f));
    const int(*pOrder)[2] = bReverse ? kGridCellReversed : kGridCell;
    std::vector<SVertexPNT1> aVertices;
    aVertices.reserve(static_cast<size_t>(6) * (nColumns - 1) * (nRows - 1));
    for (int r = 0; r + 1 < nRows; ++r) {
        for (int c = 0; c + 1 < nColumns; ++c) {
            for (int k = 0; k < 6; ++k) {
                const int pc = c + pOrder[k][0], pr = r + pOrder[k][1];
                const CVector3 p = grid.At(pc, pr);
                const CVector3& n = aNormals[grid.Index(pc, pr)];
                // u runs from 0 to 1 across the columns, and v from 1 at row 0 to 0 at the last
                // row. Example: with 5 columns, column 2 has u = 0.5.
                aVertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, static_cast<float>(pc) / (nColumns - 1),
                                     1.0f - static_cast<float>(pr) / (nRows - 1)});
            }
        }
    }
    return DrawThroughBuffer(m_pPNT1Buffer, m_nPNT1Count, PT_TRIANGLELIST, aVertices.data(),
                             static_cast<int>(aVertices.size()), sizeof(SVertexPNT1));
}

int CRenderDevice::DrawAxes(float fLength)
{
    if (GetPCT2Count() < 2) return 0;
    const CVector3 o = CVector3(0.0f, 0.0f, 0.0f);
    // Three lines from the origin along x, y and z, each fLength long and in its own colour.
    const SVertexPCT2 aVertices[6] = {
        MakePCT2(o, kOpaqueBlue, 0, 0),  MakePCT2(CVector3(fLength, 0.0f, 0.0f), kOpaqueBlue, 0, 0),
        MakePCT2(o, kOpaqueGreen, 0, 0), MakePCT2(CVector3(0.0f, fLength, 0.0f), kOpaqueGreen, 0, 0),
        MakePCT2(o, kOpaqueRed, 0, 0),   MakePCT2(CVector3(0.0f, 0.0f, fLength), kOpaqueRed, 0, 0)};
    SetTexture(0, nullptr);
    return DrawThroughBuffer(m_pPCT2Buffer, m_nPCT2Count, PT_LINELIST, aVertices, 6, sizeof(SVertexPCT2));
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

float CRenderDevice::GetTextWidth(const char* pszText, int nLength, CVectorFont* pFont, float fSize,
                                  float fSpacing)
{
    // Answers the widest line. Each glyph adds fSize × (width + spacing), including after a line's
    // last glyph. Example: two glyphs of width 8, fSize 2 and spacing 1 give 18 + 18 = 36.
    if (!pszText || !pFont || nLength <= 0) return 0.0f;
    float fWidest = 0.0f, fLine = 0.0f;
    for (int i = 0; i < nLength; ++i) {
        const unsigned char nCode = static_cast<unsigned char>(pszText[i]);
        if (nCode == 10) {
            if (fLine > fWidest) fWidest = fLine;
            fLine = 0.0f;
            continue;
        }
        const CFontGlyph* pGlyph = pFont->GetGlyph(nCode, 0);
        if (!pGlyph) continue;
        fLine += fSize * pGlyph->nWidth + fSize * fSpacing;
    }
    return fLine > fWidest ? fLine : fWidest;
}

void CRenderDevice::ScreenToNormalised(float fX, float fY, float* pfX, float* pfY) const
{
    // Maps the viewport to -1..1 with y flipped: the left edge gives x = -1 and the top edge gives
    // y = +1. Example: X = 0, width 800 and screen x 400 give 0. The callers here check for a zero
    // size first through GetInverseViewProjection.
    const float fWidth = static_cast<float>(m_viewRect.Width);
    const float fHeight = static_cast<float>(m_viewRect.Height);
    *pfX = (fX - static_cast<float>(m_viewRect.X)) / (fWidth * 0.5f) - 1.0f;
    *pfY = (static_cast<float>(m_viewRect.Y) + fHeight - fY) / (fHeight * 0.5f) - 1.0f;
}

int CRenderDevice::GetInverseViewProjection(CMatrix* pInverse)
{
    if (m_viewRect.Width == 0 || m_viewRect.Height == 0) return 0;
    CMatrix view, projection;
    if (!GetTransform(TRANSFORM_VIEW, &view) || !GetTransform(TRANSFORM_PROJECTION, &projection)) return 0;
    *pInverse = view * projection;
    return pInverse->Inverse();
}

int CRenderDevice::ScreenToRay(const CVector3& vEye, int nProjectionKind, float fScreenX, float fScreenY,
                               CVector3* pOrigin, CVector3* pDirection)
{
    if (!pOrigin || !pDirection) return 0;
    CMatrix inverse;
    if (!GetInverseViewProjection(&inverse)) return 0;
    float nx = 0.0f, ny = 0.0f;
    ScreenToNormalised(fScreenX, fScreenY, &nx, &ny);
    // Kind 0 starts the ray at the eye and aims it through the unprojected point at depth 0.5. Any
    // other kind starts at depth 0 and aims at depth 1. Neither direction is normalised.
    if (nProjectionKind == 0) {
        const CVector3 p = inverse.TransformPoint(CVector3(nx, ny, 0.5f));
        *pOrigin = vEye;
        *pDirection = p - vEye;
    } else {
        const CVector3 vNear = inverse.TransformPoint(CVector3(nx, ny, 0.0f));
        const CVector3 vFar = inverse.TransformPoint(CVector3(nx, ny, 1.0f));
        *pOrigin = vNear;
        *pDirection = vFar - vNear;
    }
    return 1;
}

int CRenderDevice::GetFrustum(const CVector3& vEye, float fNear, float fFar, float fX0, float fY0, float fX1,
                              float fY1, CRenderPlane aPlanes[6])
{
    if (!aPlanes) return 0;
    CMatrix inverse;
    if (!GetInverseViewProjection(&inverse)) return 0;
    const float aCorners[4][2] = {{fX0, fY0}, {fX1, fY0}, {fX1, fY1}, {fX0, fY1}};
    CVector3 aP[4], aD[4];
    for (int i = 0; i < 4; ++i) {
        float nx = 0.0f, ny = 0.0f;
        ScreenToNormalised(aCorners[i][0], aCorners[i][1], &nx, &ny);
        // Each corner is unprojected at depth 0; aD holds the direction from the eye to that
        // corner.
        aP[i] = inverse.TransformPoint(CVector3(nx, ny, 0.0f));
        aD[i] = aP[i] - vEye;
    }
    CVector3 vNearNormal = Normalised((aP[1] - aP[0]).Cross(aP[3] - aP[0]));
    // The near normal points away from the eye, into the volume.
    const CVector3 vNearCentre = ((aP[0] + aP[1]) + (aP[2] + aP[3])) * 0.25f;
    if (vNearNormal.Dot(vNearCentre - vEye) < 0.0f) vNearNormal = -vNearNormal;
    // The far plane lies fDepth along the near normal from the first near corner; it is not found
    // by unprojecting.
    const float fDepth = fFar - fNear;
    // A point inside every plane: half way between the near and far planes,
    // on the line from the eye through the middle of the rectangle. Each
    // plane is oriented so that it lies inside.
    const CVector3 vDirection = Normalised(vNearCentre - vEye);
    // The distance along the central ray that covers half the depth along the normal; 0 when the
    // ray does not point along the normal.
    const float fAlong =
        vDirection.Dot(vNearNormal) > 0.0f ? 0.5f * fDepth / vDirection.Dot(vNearNormal) : 0.0f;
    const CVector3 vInside = vNearCentre + vDirection * fAlong;

    aPlanes[0] = PlaneThrough(aP[0], vNearNormal, vInside);
    aPlanes[1] = PlaneThrough(aP[0] + vNearNormal * fDepth, -vNearNormal, vInside);
    for (int i = 0; i < 4; ++i) {
        // Side plane i holds the eye and the rays through corners i and i + 1, with 3 wrapping to
        // 0. PlaneThrough then orients it by vInside.
        const CVector3 n = Normalised(aD[i].Cross(aD[(i + 1) % 4]));
        aPlanes[2 + i] = PlaneThrough(vEye, n, vInside);
    }
    return 1;
}
