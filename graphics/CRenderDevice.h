#pragma once
// The abstract render device through which every drawing part of the engine
// works. The interface speaks only in engine terms (the enumerations below):
// engine render states, texture states, formats, pools, primitive types and
// resource handles; an implementation maps them to its graphics interface.
//
// The base class implements what does not depend on the graphics interface:
// the common start-up step, the kept transforms, lights and view rectangle,
// the matrix stack, the three shared dynamic vertex buffers, loading textures
// and fonts by file name, the immediate drawing helpers (built on the pure
// operations only, so every implementation draws them alike) and the
// geometric helpers GetTextWidth, ScreenToRay and GetFrustum.
//
// Matrices follow the engine's conventions throughout: row-major, row vectors
// (p' = p * M), left-handed, projection depth 0..1. The kept copies answered by
// GetTransform stay in these conventions whatever the implementation does at
// its own boundary.
//
// Results are 1 for success and 0 for failure unless stated; resource handles
// are positive, 0 meaning none.
#include <cstdint>
#include <unordered_set>

#include "core/CArray.h"
#include "core/CMatrix.h"
#include "core/CObject.h"
#include "core/CVector3.h"

class CLogFile;
class CViewport;
class CCamera;
class CVectorFont;
class CModel;
class CVertexBuffer;
class CIndexBuffer;
class CTexture2D;
class CMatrixStack;
class CRendererResource;

// ---------------------------------------------------------------------------
// Engine enumerations
// ---------------------------------------------------------------------------

// Engine formats of textures, index buffers, display modes and depth buffers.
enum EEngineFormat {
    FMT_NONE = 0,
    FMT_R8G8B8 = 1,
    FMT_A8R8G8B8 = 2,
    FMT_X8R8G8B8 = 3,
    FMT_R5G6B5 = 4,
    FMT_X1R5G5B5 = 5,
    FMT_A1R5G5B5 = 6,
    FMT_A4R4G4B4 = 7,
    FMT_R3G3B2 = 8,
    FMT_A8 = 9,
    FMT_A8R3G3B2 = 10,
    FMT_X4R4G4B4 = 11,
    FMT_A2B10G10R10 = 12,
    FMT_G16R16 = 13,
    FMT_A8P8 = 14,
    FMT_P8 = 15,
    FMT_L8 = 16,
    FMT_A8L8 = 17,
    FMT_A4L4 = 18,
    FMT_V8U8 = 19,
    FMT_L6V5U5 = 20,
    FMT_X8L8V8U8 = 21,
    FMT_Q8W8V8U8 = 22,
    FMT_V16U16 = 23,
    FMT_A2W10V10U10 = 24,
    FMT_D16_LOCKABLE = 25,
    FMT_D32 = 26,
    FMT_D15S1 = 27,
    FMT_D24S8 = 28,
    FMT_D16 = 29,
    FMT_D24X8 = 30,
    FMT_D24X4S4 = 31,
    FMT_INDEX16 = 32,
    FMT_INDEX32 = 33,
    FMT_COUNT = 34
};

// Engine memory pools.
enum EEnginePool { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3 };

// Usage words, lock flags and clear flags (fixed values: scripts and callers pass them as numbers).
enum {
    USAGE_WRITEONLY = 8,
    USAGE_DYNAMIC = 512,
    USAGE_SHARED_BUFFER = USAGE_WRITEONLY | USAGE_DYNAMIC, // 520
    LOCK_READONLY = 16,                                    // the caller only reads: nothing to send at unlock
    LOCK_NOOVERWRITE = 4096,
    LOCK_DISCARD = 8192,
    CLEAR_TARGET = 1,
    CLEAR_ZBUFFER = 2,
    CLEAR_STENCIL = 4
};

// Engine render states (SetRenderState).
enum ERenderState {
    RS_ZENABLE = 0,           // EDepthTest
    RS_FILLMODE = 1,          // EFillMode
    RS_SHADEMODE = 2,         // EShadeMode
    RS_ZWRITEENABLE = 3,      // as RS_ZENABLE
    RS_ALPHATESTENABLE = 4,   // 0/1
    RS_LASTPIXEL = 5,         // 0/1
    RS_SRCBLEND = 6,          // EBlend
    RS_DESTBLEND = 7,         // EBlend
    RS_CULLMODE = 8,          // ECullMode
    RS_ZFUNC = 9,             // ECompare
    RS_ALPHAREF = 10,         // 0..255
    RS_ALPHAFUNC = 11,        // ECompare
    RS_DITHERENABLE = 12,     // 0/1
    RS_ALPHABLENDENABLE = 13, // 0/1
    RS_FOGENABLE = 14,        // 0/1
    RS_SPECULARENABLE = 15,   // 0/1
    RS_FOGCOLOR = 16,         // ARGB
    RS_FOGTABLEMODE = 17,     // EFogMode
    RS_FOGSTART = 18,         // float bits
    RS_FOGEND = 19,           // float bits
    RS_FOGDENSITY = 20,       // float bits
    RS_RANGEFOGENABLE = 21,   // 0/1
    RS_STENCILENABLE = 22,    // 0/1
    RS_STENCILFAIL = 23,      // EStencilOp
    RS_STENCILZFAIL = 24,     // EStencilOp
    RS_STENCILPASS = 25,      // EStencilOp
    RS_STENCILFUNC = 26,      // ECompare
    RS_STENCILREF = 27,       // integer
    RS_STENCILMASK = 28,      // integer
    RS_STENCILWRITEMASK = 29, // integer
    RS_TEXTUREFACTOR = 30,    // ARGB
    RS_WRAP0 = 31,            // 31..38 texture wrapping 0..7: accepted and ignored
    RS_WRAP7 = 38,
    RS_CLIPPING = 39, // accepted and ignored
    RS_LIGHTING = 40, // 0/1
    RS_COUNT = 41
};

// Engine texture states (SetTextureState, per stage 0..7).
enum ETextureState {
    TS_COLOROP = 0,   // ETextureOp
    TS_COLORARG1 = 1, // ETextureArg
    TS_COLORARG2 = 2,
    TS_ALPHAOP = 3, // ETextureOp
    TS_ALPHAARG1 = 4,
    TS_ALPHAARG2 = 5,
    TS_BUMPENVMAT00 = 6, // float bits
    TS_BUMPENVMAT01 = 7,
    TS_BUMPENVMAT10 = 8,
    TS_BUMPENVMAT11 = 9,
    TS_TEXCOORDINDEX = 10, // index | ETexCoordGen
    TS_ADDRESSU = 11,      // EAddress
    TS_ADDRESSV = 12,
    TS_BORDERCOLOR = 13, // ARGB
    TS_MAGFILTER = 14,   // EFilter
    TS_MINFILTER = 15,
    TS_MIPFILTER = 16,
    TS_MIPMAPLODBIAS = 17,         // integer
    TS_MAXMIPLEVEL = 18,           // integer
    TS_MAXANISOTROPY = 19,         // integer
    TS_BUMPENVLSCALE = 20,         // float bits
    TS_BUMPENVLOFFSET = 21,        // float bits
    TS_TEXTURETRANSFORMFLAGS = 22, // ETextureTransform
    TS_ADDRESSW = 23,              // EAddress
    TS_COLORARG0 = 24,             // ETextureArg
    TS_ALPHAARG0 = 25,
    TS_RESULTARG = 26,
    TS_COUNT = 27
};

enum { MAX_TEXTURE_STAGES = 8, MAX_LIGHTS = 8 };

enum EBlend {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRCCOLOR = 2,
    BLEND_INVSRCCOLOR = 3,
    BLEND_SRCALPHA = 4,
    BLEND_INVSRCALPHA = 5,
    BLEND_DESTALPHA = 6,
    BLEND_INVDESTALPHA = 7,
    BLEND_DESTCOLOR = 8,
    BLEND_INVDESTCOLOR = 9,
    BLEND_SRCALPHASAT = 10,
    BLEND_BOTHSRCALPHA = 11,
    BLEND_BOTHINVSRCALPHA = 12,
    BLEND_BLENDFACTOR = 13,
    BLEND_INVBLENDFACTOR = 14,
    BLEND_COUNT = 15
};

enum ECompare {
    CMP_NEVER = 0,
    CMP_LESS = 1,
    CMP_EQUAL = 2,
    CMP_LESSEQUAL = 3,
    CMP_GREATER = 4,
    CMP_NOTEQUAL = 5,
    CMP_GREATEREQUAL = 6,
    CMP_ALWAYS = 7,
    CMP_COUNT = 8
};

enum EStencilOp {
    STENCILOP_KEEP = 0,
    STENCILOP_ZERO = 1,
    STENCILOP_REPLACE = 2,
    STENCILOP_INCRSAT = 3,
    STENCILOP_DECRSAT = 4,
    STENCILOP_INVERT = 5,
    STENCILOP_INCR = 6,
    STENCILOP_DECR = 7,
    STENCILOP_COUNT = 8
};

// Values of RS_ZENABLE and RS_ZWRITEENABLE (3 means on, like 1).
enum EDepthTest { DEPTH_OFF = 0, DEPTH_ON = 1, DEPTH_WBUFFER = 2, DEPTH_ON2 = 3 };
enum EFillMode { FILL_POINT = 0, FILL_WIREFRAME = 1, FILL_SOLID = 2 };
enum EShadeMode { SHADE_FLAT = 0, SHADE_GOURAUD = 1, SHADE_PHONG = 2 };
// Cull mode 1 culls faces wound clockwise on screen, 2 counter-clockwise ones.
enum ECullMode { CULL_NONE = 0, CULL_CW = 1, CULL_CCW = 2 };
enum EFogMode { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };

// Texture operations of TS_COLOROP and TS_ALPHAOP.
enum ETextureOp {
    TOP_DISABLE = 0,
    TOP_SELECTARG1 = 1,
    TOP_SELECTARG2 = 2,
    TOP_MODULATE = 3,
    TOP_MODULATE2X = 4,
    TOP_MODULATE4X = 5,
    TOP_ADD = 6,
    TOP_ADDSIGNED = 7,
    TOP_ADDSIGNED2X = 8,
    TOP_SUBTRACT = 9,
    TOP_ADDSMOOTH = 10,
    TOP_BLENDDIFFUSEALPHA = 11,
    TOP_BLENDTEXTUREALPHA = 12,
    TOP_BLENDFACTORALPHA = 13,
    TOP_BLENDTEXTUREALPHAPM = 14,
    TOP_BLENDCURRENTALPHA = 15,
    TOP_PREMODULATE = 16,
    TOP_MODULATEALPHA_ADDCOLOR = 17,
    TOP_MODULATECOLOR_ADDALPHA = 18,
    TOP_MODULATEINVALPHA_ADDCOLOR = 19,
    TOP_MODULATEINVCOLOR_ADDALPHA = 20,
    TOP_BUMPENVMAP = 21,
    TOP_BUMPENVMAPLUMINANCE = 22,
    TOP_DOTPRODUCT3 = 23,
    TOP_MULTIPLYADD = 24,
    TOP_LERP = 25,
    TOP_COUNT = 26
};

// Texture argument codes (fixed values, as shader scripts give them): a
// source in the low bits, optionally combined with a modifier.
enum ETextureArg {
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,
    TA_SPECULAR = 4,
    TA_TEMP = 5,
    TA_CONSTANT = 6,
    TA_SELECTMASK = 15,
    TA_COMPLEMENT = 16,
    TA_ALPHAREPLICATE = 32
};

// Texture-coordinate generation flags combined with the index of TS_TEXCOORDINDEX.
enum ETexCoordGen {
    TCI_PASSTHRU = 0,
    TCI_CAMERASPACENORMAL = 0x10000,
    TCI_CAMERASPACEPOSITION = 0x20000,
    TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
    TCI_SPHEREMAP = 0x40000,
    TCI_GENMASK = 0xFFFF0000u
};

enum EAddress {
    ADDRESS_WRAP = 0,
    ADDRESS_MIRROR = 1,
    ADDRESS_CLAMP = 2,
    ADDRESS_BORDER = 3,
    ADDRESS_MIRRORONCE = 4
};

enum EFilter {
    FILTER_NONE = 0,
    FILTER_POINT = 1,
    FILTER_LINEAR = 2,
    FILTER_ANISOTROPIC = 3,
    FILTER_PYRAMIDALQUAD = 4,
    FILTER_GAUSSIANQUAD = 5
};

// TS_TEXTURETRANSFORMFLAGS: 0 off, 1..4 coordinate count, 5 projected.
enum ETextureTransform {
    TTF_DISABLE = 0,
    TTF_COUNT1 = 1,
    TTF_COUNT2 = 2,
    TTF_COUNT3 = 3,
    TTF_COUNT4 = 4,
    TTF_PROJECTED = 5
};

enum EPrimitiveType {
    PT_POINTLIST = 0,
    PT_LINELIST = 1,
    PT_LINESTRIP = 2,
    PT_TRIANGLELIST = 3,
    PT_TRIANGLESTRIP = 4,
    PT_TRIANGLEFAN = 5
};

enum ELightType { LIGHT_POINT = 0, LIGHT_SPOT = 1, LIGHT_DIRECTIONAL = 2 };

// Multisample types 0..16: 0 none, 1 non-maskable, n samples for 2..16.
enum { MULTISAMPLE_NONE = 0, MULTISAMPLE_NONMASKABLE = 1, MULTISAMPLE_MAX = 16 };

// Transform kinds of SetTransform / GetTransform.
enum ETransformKind {
    TRANSFORM_VIEW = 0,
    TRANSFORM_PROJECTION = 1,
    TRANSFORM_WORLD = 2,
    TRANSFORM_TEXTURE0 = 3, // 3..10: texture transforms of stages 0..7
    TRANSFORM_COUNT = 11
};

// Vertex-format flag words (bit layout of the flexible vertex format).
enum EVertexFormatFlag {
    FVF_POSITION_MASK = 0x00F, // position kind in the low four bits
    FVF_XYZ = 2,               // x, y, z
    FVF_XYZRHW = 4,            // x, y, z, reciprocal w (pre-transformed)
    FVF_XYZB1 = 6,
    FVF_XYZB2 = 8,
    FVF_XYZB3 = 10,
    FVF_XYZB4 = 12,
    FVF_NORMAL = 16,
    FVF_PSIZE = 32,
    FVF_DIFFUSE = 64,
    FVF_SPECULAR = 128,
    FVF_TEXCOUNT_MASK = 0xF00,
    FVF_TEXCOUNT_SHIFT = 8,
    FVF_TEX1 = 0x100,
    FVF_TEX2 = 0x200
};

// The vertex formats in use.
enum EVertexFormat {
    VF_PNT1 = FVF_XYZ | FVF_NORMAL | FVF_TEX1,                      // 274
    VF_PCT2 = FVF_XYZ | FVF_DIFFUSE | FVF_TEX2,                     // 578
    VF_PRC2T1 = FVF_XYZRHW | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEX1, // 452
    VF_SHADOW = FVF_XYZ | FVF_DIFFUSE                               // 66
};

// Vertex layouts of the formats in use. Colours are ARGB words.
struct SVertexPNT1 {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
struct SVertexPCT2 {
    float x, y, z;
    uint32_t color;
    float u1, v1;
    float u2, v2;
};
struct SVertexPRC2T1 {
    float x, y, z, rhw;
    uint32_t color;
    uint32_t specular;
    float u, v;
};
struct SVertexShadow {
    float x, y, z;
    uint32_t color;
};

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// One entry of the display-mode list; the refresh rate is always stored as 0.
struct CDisplayMode {
    unsigned int nWidth;
    unsigned int nHeight;
    unsigned int nRefreshRate;
    unsigned int nFormat; // EEngineFormat
};

// The current mode. The depth-stencil format is FMT_D24S8 when a 24-bit depth
// buffer with 8-bit stencil was chosen (stencil shadows need it), FMT_D16 for
// a 16-bit depth buffer.
struct CRenderMode {
    int nWidth;
    int nHeight;
    int nBitsPerPixel;
    int bFullscreen;
    int nMultiSampleType;
    int bVSync;
    int bLockableBackBuffer;
    int nDepthStencilFormat;
};

// The view rectangle in pixels and its depth range.
struct CRenderViewport {
    unsigned int X;
    unsigned int Y;
    unsigned int Width;
    unsigned int Height;
    float MinZ;
    float MaxZ;
};

struct CColorValue {
    float r, g, b, a;
};

struct CRenderLight {
    int nType; // ELightType
    CColorValue Diffuse;
    CColorValue Specular;
    CColorValue Ambient;
    CVector3 Position;
    CVector3 Direction;
    float Range;
    float Falloff;
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};

struct CRenderMaterial {
    CColorValue Diffuse;
    CColorValue Ambient;
    CColorValue Specular;
    CColorValue Emissive;
    float Power;
};

// A plane a x + b y + c z + d = 0; points with a non-negative value are inside.
struct CRenderPlane {
    float a, b, c, d;
    float Distance(const CVector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// ---------------------------------------------------------------------------
// The device
// ---------------------------------------------------------------------------

class CRenderDevice : public CObject {
    DECLARE_ABSTRACT_CLASS()
public:
    CRenderDevice();
    // Releases the base part. An implementation's destructor must run its own
    // Destroy first: a virtual call from here no longer reaches it.
    ~CRenderDevice() override;
    CRenderDevice(const CRenderDevice&) = delete;
    CRenderDevice& operator=(const CRenderDevice&) = delete;

    // --- Tables --------------------------------------------------------------

    // Bytes of one vertex of a format word: position kind 2 -> 12, 4 -> 16,
    // 6 -> 16, 8 -> 20, 10 -> 24, 12 -> 28 (others 0); normal +12, point size
    // +4, diffuse +4, specular +4, and 8 per texture-coordinate set. 0 for 0.
    static int GetVertexSize(unsigned int nFormat);
    // Bytes per pixel (or index) of an engine format; 0 for none or unknown.
    static int GetFormatBytes(int nFormat);
    // Vertices (or indices) that nPrimitives primitives of an EPrimitiveType
    // take; 0 for an unknown type or a count that is not positive or too large.
    static int GetPrimitiveVertexCount(int nType, int nPrimitives);
    // The render states and texture states of a freshly created device, before
    // Create sets the stages' filters to linear and their coordinate index to
    // 0: depth test on with less-or-equal, solid Gouraud fill, depth write on,
    // blend one/zero, cull mode CULL_CCW, alpha compare always, fog end and
    // density 1.0, stencil always/keep with masks and texture factor all
    // ones, lighting on; stage 0 modulates the texture with the current
    // colour and selects the texture's alpha, stages 1..7 are disabled; point
    // filters, wrap addressing, coordinate index = stage. 0 out of range.
    static uint32_t GetDefaultRenderState(int nState);
    static uint32_t GetDefaultTextureState(int nStage, int nState);

    // --- Virtual operations, in slot order ------------------------------------

    // Starts the device in the given mode. An implementation runs CreateBase
    // first and CreateSharedBuffers once its own device exists.
    virtual int Create(CViewport* pViewport, int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
                       int nMultiSampleType, int bVSync, int nPNT1Count, int nPCT2Count, int nPRC2T1Count,
                       CLogFile* pLog, int bLockableBackBuffer) = 0;
    // Deletes the shared buffers, the matrix stack and the mode list, and
    // detaches every resource still registered (their later release does
    // nothing). An implementation calls this first, then releases its own
    // objects and tables.
    virtual int Destroy();
    virtual int SetDisplayMode(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
                               int nMultiSampleType, int bVSync) = 0;
    // 1 ready, 0 lost (skip drawing), -1 the device was reset (shared buffers rebuilt) or the reset failed.
    virtual int CheckDevice() = 0;
    virtual int BeginScene() = 0;
    virtual int EndScene() = 0;
    // Shows the back buffer; counts the frame number up (CountFrame).
    virtual int Present() = 0;
    // Clears the whole target regardless of the current write masks.
    virtual int Clear(unsigned int nFlags, uint32_t nColor, float fDepth, unsigned int nStencil) = 0;
    // Kinds ETransformKind; 0 for another kind. Implementations keep the copy
    // through StoreTransform so that GetTransform answers it unchanged.
    virtual int SetTransform(int nKind, const CMatrix& matrix) = 0;
    virtual int GetTransform(int nKind, CMatrix* pMatrix);

    // Buffers: the owner keeps the CPU copy of the bytes (GetData) before it
    // asks for a handle; a lock answers a pointer into that copy at the
    // offset, and an implementation sends the locked range at unlock unless
    // the lock was LOCK_READONLY.
    virtual int CreateVertexBuffer(int nSize, unsigned int nUsage, unsigned int nFormat, int nPool,
                                   CVertexBuffer* pOwner) = 0;
    virtual int LockVertexBuffer(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags) = 0;
    virtual int UnlockVertexBuffer(int nHandle) = 0;
    virtual int ReleaseVertexBuffer(int nHandle) = 0;
    // nFormat FMT_INDEX16 or FMT_INDEX32.
    virtual int CreateIndexBuffer(int nSize, unsigned int nUsage, int nFormat, int nPool,
                                  CIndexBuffer* pOwner) = 0;
    virtual int LockIndexBuffer(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags) = 0;
    virtual int UnlockIndexBuffer(int nHandle) = 0;
    virtual int ReleaseIndexBuffer(int nHandle) = 0;
    // Only reserves an entry; the texture's pixels come with UploadTexture.
    virtual int CreateTexture(int nWidth, int nHeight, int nLevels, unsigned int nUsage, int nFormat,
                              int nPool, CTexture2D* pOwner) = 0;
    virtual int ReleaseTexture(int nHandle) = 0;
    // Pixels as the owner keeps them (CTexture2D): rows top to bottom; 24-bit
    // as red, green, blue; 32-bit as red, green, blue, alpha; 16-bit formats as
    // little-endian words in their format's layout; 8-bit as they are. Sides
    // must be powers of two. levels 0 makes levels while both sides halve.
    virtual int UploadTexture(int nHandle, int nWidth, int nHeight, int nLevels, unsigned int nUsage,
                              int nFormat, int nPool, const void* pPixels) = 0;
    // Binds the buffer with its format word and vertex size as stride; none unbinds.
    virtual int SetVertexBuffer(int nStream, CVertexBuffer* pBuffer, int nOffset) = 0;
    virtual int SetIndexBuffer(CIndexBuffer* pBuffer) = 0;
    // Binds the texture (uploading it again first when it was evicted); none unbinds.
    virtual int SetTexture(int nStage, CTexture2D* pTexture) = 0;
    virtual int SetTextureLOD(int nLevel) = 0;
    // Answers 1 also for the accepted-and-ignored states.
    virtual int SetRenderState(int nState, uint32_t nValue) = 0;
    virtual int SetTextureState(int nStage, int nState, uint32_t nValue) = 0;
    virtual int SetMaterial(const CRenderMaterial* pMaterial) = 0;
    // Two reserved operations that nothing calls.
    virtual int ReservedIsSet(int nValue) { return nValue != 0; }
    virtual int ReservedQuery() { return 0; }
    // Implementations keep the rectangle through StoreViewport.
    virtual int SetViewport(const CRenderViewport* pViewport) = 0;
    virtual int GetViewport(CRenderViewport* pViewport);
    // 0 when the index is above 7 or the record is missing; implementations
    // keep the copy through StoreLight / StoreLightEnable.
    virtual int SetLight(int nIndex, const CRenderLight* pLight) = 0;
    virtual int GetLight(int nIndex, CRenderLight* pLight);
    virtual int LightEnable(int nIndex, int bEnable) = 0;
    virtual int GetLightEnable(int nIndex, int* pbEnable);

    // Loaders by file name. The new object is stored in *pp at once and stays
    // there also when loading fails, so the caller deletes it. Each writes
    // "loading %s... " then "ok\n" or "failed\n" to the log.
    virtual int LoadModel(const char* pszFileName, CModel** ppModel);
    virtual int LoadTexture(const char* pszFileName, CTexture2D** ppTexture);
    virtual int LoadFont(const char* pszFileName, CVectorFont** ppFont);
    virtual int DeleteModel(CModel* pModel);
    virtual int DeleteTexture(CTexture2D* pTexture);
    virtual int DeleteFont(CVectorFont* pFont);

    virtual int DrawIndexedPrimitive(int nType, int nBaseVertex, int nMinIndex, int nVertexCount,
                                     int nStartIndex, int nPrimitiveCount) = 0;
    virtual int DrawPrimitive(int nType, int nStartVertex, int nPrimitiveCount) = 0;

    // Immediate helpers. They fill a shared buffer (discard lock), bind it on
    // stream 0 and draw; when the buffer is smaller than the shape they draw
    // in batches. They fail when the buffer is absent or cannot hold one
    // primitive, or a lock fails.

    // A quad of half extents w, h at the position facing the camera, given by
    // the camera's orientation, turned by fRoll radians in its own plane (a
    // beam keeps pointing where its turned holder points); the world
    // transform is restored afterwards.
    virtual int DrawBillboard(const CVector3& vPosition, float fHalfWidth, float fHalfHeight, uint32_t nColor,
                              const CQuaternion& qCameraOrientation, float fRoll = 0.0f);
    // Text on a billboard at the position (the world transform becomes the
    // billboard matrix and is left so). Line feeds are not treated specially.
    virtual int DrawText3D(const CVector3& vPosition, const CQuaternion& qCameraOrientation,
                           const char* pszText, int nLength, CVectorFont* pFont, int nTextureWidth,
                           int nTextureHeight, uint32_t nColor, float fSize, float fHeight, float fSpacing);
    // A screen rectangle (pre-transformed vertices); the caller binds the texture or none.
    virtual int DrawRect(const CVector3& vPosition, float fWidth, float fHeight, uint32_t nColor,
                         float fLeftU, float fTopV, float fRightU, float fBottomV);
    // A screen rectangle about its centre, rotated by minus the angle (radians).
    virtual int DrawRotatedRect(const CVector3& vCentre, float fWidth, float fHeight, uint32_t nColor,
                                float fAngle);
    // Screen text from the position; line feeds start a new line. For a bitmap
    // font the caller binds its texture and gives its size; an outline font
    // binds each glyph's atlas itself.
    virtual int DrawText(const CVector3& vPosition, const char* pszText, int nLength, CVectorFont* pFont,
                         int nTextureWidth, int nTextureHeight, uint32_t nColor, float fScaleX, float fScaleY,
                         float fSpacing);
    // As DrawText, every vertex position transformed by the matrix.
    virtual int DrawTransformedText(const CVector3& vPosition, const CMatrix& matrix, const char* pszText,
                                    int nLength, CVectorFont* pFont, int nTextureWidth, int nTextureHeight,
                                    uint32_t nColor, float fScaleX, float fScaleY, float fSpacing);
    // The 12 edges of an oriented box.
    virtual int DrawWireBox(const CVector3& vCentre, float fHalfX, float fHalfY, float fHalfZ,
                            const CVector3& vAxisX, const CVector3& vAxisY, const CVector3& vAxisZ,
                            uint32_t nColor);
    // Three circles about the centre.
    virtual int DrawWireSphere(const CVector3& vCentre, float fRadius, uint32_t nColor, int nSegments);
    // A lit triangle mesh over columns x rows points read at pPoints + stride x (r x columns + c).
    virtual int DrawGrid(const void* pPoints, int nStride, int nColumns, int nRows, int bSmooth,
                         int bReverse);
    // Three coloured lines from the origin: x blue, y green, z red.
    virtual int DrawAxes(float fLength);

    // --- Non-virtual members -------------------------------------------------

    const CRenderMode& GetMode() const { return m_mode; }
    CMatrixStack* GetMatrixStack() const { return m_pMatrixStack; }
    CCamera* GetCamera() const { return m_pCamera; }
    void SetCamera(CCamera* pCamera) { m_pCamera = pCamera; }
    // The PCT2 shared buffer; callers lock, fill, unlock, bind and draw, and
    // keep within GetPCT2Count vertices.
    CVertexBuffer* GetPCT2Buffer() const { return m_pPCT2Buffer; }
    CVertexBuffer* GetPNT1Buffer() const { return m_pPNT1Buffer; }
    CVertexBuffer* GetPRC2T1Buffer() const { return m_pPRC2T1Buffer; }
    int GetPNT1Count() const { return m_pPNT1Buffer ? m_nPNT1Count : 0; }
    int GetPCT2Count() const { return m_pPCT2Buffer ? m_nPCT2Count : 0; }
    int GetPRC2T1Count() const { return m_pPRC2T1Buffer ? m_nPRC2T1Count : 0; }
    const CArray<CDisplayMode>* GetModeList() const { return m_pModeList; }
    CViewport* GetViewportWindow() const { return m_pViewport; }
    CLogFile* GetLog() const { return m_pLog; }
    unsigned int GetFrameNumber() const { return m_nFrameNumber; }
    int GetTextureLOD() const { return m_nTextureLOD; }

    // Resources register while they hold a handle of this device (CRendererResource).
    void AttachResource(CRendererResource* pResource);
    void DetachResource(CRendererResource* pResource);

    // Width of a text as DrawText lays it out, in the units of fSize: per line
    // the sum of size x glyph width + size x spacing; the widest line counts.
    // 0 for an empty text or no font.
    float GetTextWidth(const char* pszText, int nLength, CVectorFont* pFont, float fSize, float fSpacing);

    // The pick ray through a window point, from the kept view and projection.
    // nProjectionKind 0 (perspective): origin = the eye, direction = the point
    // unprojected at depth 0.5 minus the eye (not normalised). Other kinds:
    // origin = the point unprojected at depth 0, direction = from depth 0 to
    // depth 1 along the view (not normalised).
    int ScreenToRay(const CVector3& vEye, int nProjectionKind, float fScreenX, float fScreenY,
                    CVector3* pOrigin, CVector3* pDirection);

    // The six planes of the volume seen through a screen rectangle, from the
    // kept view and projection: near, far (fFar - fNear beyond the near
    // plane), then the four sides through the eye. Every normal points into
    // the volume: a point is inside when no plane gives a negative distance.
    int GetFrustum(const CVector3& vEye, float fNear, float fFar, float fX0, float fY0, float fX1, float fY1,
                   CRenderPlane aPlanes[6]);

protected:
    // Common start-up: stores viewport, log and counts; makes the mode list
    // and the matrix stack; identity transforms; the 8 default lights.
    void CreateBase(CViewport* pViewport, int nPNT1Count, int nPCT2Count, int nPRC2T1Count, CLogFile* pLog);
    // (Re)creates the shared dynamic buffers of the non-zero counts (pool
    // default, usage 520). On failure runs Destroy and answers 0.
    int CreateSharedBuffers();
    void ReleaseSharedBuffers();

    int StoreTransform(int nKind, const CMatrix& matrix);
    const CMatrix& GetStoredTransform(int nKind) const { return m_aTransforms[nKind]; }
    void StoreViewport(const CRenderViewport& viewport) { m_viewRect = viewport; }
    int StoreLight(int nIndex, const CRenderLight* pLight);
    int StoreLightEnable(int nIndex, int bEnable);
    void CountFrame() { ++m_nFrameNumber; }
    void StoreTextureLOD(int nLevel) { m_nTextureLOD = nLevel; }
    // Window point to normalised device coordinates, per the view rectangle.
    void ScreenToNormalised(float fX, float fY, float* pfX, float* pfY) const;

    CLogFile* m_pLog = nullptr;
    CViewport* m_pViewport = nullptr;
    CArray<CDisplayMode>* m_pModeList = nullptr;
    CMatrix m_aTransforms[TRANSFORM_COUNT];
    CRenderViewport m_viewRect = {0, 0, 0, 0, 0.0f, 1.0f};
    CRenderLight m_aLights[MAX_LIGHTS] = {};
    int m_abLightEnabled[MAX_LIGHTS] = {};
    CMatrixStack* m_pMatrixStack = nullptr;
    CCamera* m_pCamera = nullptr;
    CRenderMode m_mode = {0, 0, 0, 0, 0, 0, 0, 0};
    CVertexBuffer* m_pPNT1Buffer = nullptr;
    CVertexBuffer* m_pPCT2Buffer = nullptr;
    CVertexBuffer* m_pPRC2T1Buffer = nullptr;
    int m_nPNT1Count = 0;
    int m_nPCT2Count = 0;
    int m_nPRC2T1Count = 0;
    unsigned int m_nFrameNumber = 0;
    int m_nTextureLOD = 0;

private:
    void DetachAllResources();

    std::unordered_set<CRendererResource*> m_resources;

    // Draws nCount vertices of a list or strip through the shared buffer,
    // splitting into batches that fit (strips overlap by the vertices a
    // primitive shares). The vertices are nVertexSize bytes each.
    int DrawThroughBuffer(CVertexBuffer* pBuffer, int nCapacity, int nType, const void* pVertices, int nCount,
                          int nVertexSize);
    // One lock, fill, bind and draw of nCount vertices that fit the buffer.
    int DrawBatch(CVertexBuffer* pBuffer, int nType, const void* pVertices, int nCount, int nVertexSize);
    // Inverse of the kept view x projection; 0 without a view rectangle or
    // when the product cannot be inverted.
    int GetInverseViewProjection(CMatrix* pInverse);
    // Lays out one line-broken text as quads of 6 PRC2T1 vertices each and
    // draws them, texture by texture for an outline font.
    int DrawScreenText(const CVector3& vPosition, const CMatrix* pMatrix, const char* pszText, int nLength,
                       CVectorFont* pFont, int nTextureWidth, int nTextureHeight, uint32_t nColor,
                       float fScaleX, float fScaleY, float fSpacing);
    void SetBillboardWorld(const CVector3& vPosition, const CQuaternion& qCameraOrientation);
};
