#pragma once
// What the element rules work with: the level and the services behind it
// (game host, simulation host, physics world, effects, helper objects), the
// look-ups of parts, objects and tags that an element's kind relies on, and
// the small recurring pieces of work (a cone made and aimed, an own shader
// coloured, a goal reached, a sound played).
//
// Element data comes from scripts, so a part, object or tag that a kind
// needs may be missing: the look-ups answer null and log one line per kind
// and name; every rule goes on without what is missing.
//
// A context is cheap: made on the stack around a piece of work, it keeps
// nothing of its own.
#include "core/CVector3.h"

class C3DObject;
class CConeAttachment;
class CEffectList;
class CElementHelpers;
class CElementPhysics;
class CGameEffects;
class CLightCone;
class CParticleEmitter;
class CParticleSystemEntry;
class CPhysWorld;
class CShader;
class CTIMLevel;
class ILevelHost;
class ISimulationHost;
class M3DOMNode;
class M3DOMScene;
struct C3DObjectTag;

class CElementContext {
public:
    explicit CElementContext(CTIMLevel& level) : m_level(level) {}

    CTIMLevel& Level() { return m_level; }
    ILevelHost& Host();
    // May be null (no run starts without one).
    ISimulationHost* Sim();
    // Null without a simulation host.
    CPhysWorld* World();
    // Null without effects.
    CGameEffects* Effects();
    // Null without cloth flags.
    CEffectList* EffectList();
    CElementHelpers& Helpers();
    CElementPhysics& Physics();
    // Null without a model manager.
    M3DOMScene* Scene();
    // The run clock (0 without a simulation host).
    double Now();
    void PlaySound(const char* pszName);
    // A looping sound kept on the element's sound channel: started (or kept)
    // while bOn, stopped otherwise.
    void LoopSound(M3DOMNode* pElement, const char* pszName, int bOn);

    // --- Look-ups (null and one log line per kind and name when missing) -------
    M3DOMNode* Child(M3DOMNode* pElement, int n);
    // The first node named so below the element (its children first).
    M3DOMNode* Part(M3DOMNode* pElement, const char* pszName);
    C3DObject* Object(M3DOMNode* pNode, int n);
    // The first tag whose name contains the text, in the node's subtree.
    C3DObjectTag* NamedTag(M3DOMNode* pNode, const char* pszName);
    // The n-th tag of a kind code in the node's subtree.
    C3DObjectTag* KindTag(M3DOMNode* pNode, int nCode, int n);
    // Logs "element ... lacks ..." once per kind and what.
    void Warn(const M3DOMNode* pNode, const char* pszWhat);

    // The particle effect a tag's slot A holds (only an entry of the scene's
    // particle list counts), or null.
    CParticleSystemEntry* SlotEffect(const C3DObjectTag* pTag);
    // The emitter of the effect in slot A, or null.
    CParticleEmitter* SlotEmitter(const C3DObjectTag* pTag);
    // Emission on or off of the effect in slot A.
    void SetSlotEmitting(const C3DObjectTag* pTag, int bEmitting);

    // The flip sign of a part: its scale x as applied to its first object
    // (negative when the element is mirrored); 1 without a part.
    static float FlipSign(const M3DOMNode* pPart);
    // The element that owns a tag: the node owning the tag's object.
    static M3DOMNode* TagNode(const C3DObjectTag* pTag);

    // --- Helper objects (owned by the level for the element) --------------------
    // A light cone of the strength, opening angle (degrees), aperture and range.
    CLightCone* MakeCone(M3DOMNode* pElement, float fStrength, float fAngle, float fLength, float fRange);
    // A cone attachment of that aperture and range.
    CConeAttachment* MakeConeAttachment(M3DOMNode* pElement, float fLength, float fRange);
    // The cone's origin at the point and its axis along the direction.
    static void AimCone(CLightCone* pCone, const CVector3& vOrigin, const CVector3& vDirection);
    static void AimConeAtTag(CLightCone* pCone, const C3DObjectTag* pTag, float fDirectionSign = 1.0f);
    // The light cone a tag's slot B holds: one the level owns (a cone or the
    // cone of a cone attachment) or the light of the tag's effect; else null.
    CLightCone* SlotCone(const C3DObjectTag* pTag);
    // A cone the level owns in any slot, or null.
    CLightCone* OwnedCone(void* pSlot);
    CConeAttachment* SlotAttachment(void* pSlot);

    // --- Looks ----------------------------------------------------------------------
    // The object's own shader (made on first use); null without a shader.
    static CShader* OwnShader(C3DObject* pObject);
    // The first pass's diffuse colour (r, g, b and, when given, a) of the
    // object's own shader.
    static void SetPassColour(C3DObject* pObject, float fRed, float fGreen, float fBlue, float fAlpha = -1.0f);
    // The object shows the named shader of the scene; logged when unknown.
    void ShowShader(C3DObject* pObject, const char* pszShader);

    // --- Goals -------------------------------------------------------------------------
    void ReachGoal(M3DOMNode* pElement);

private:
    CTIMLevel& m_level;
};
