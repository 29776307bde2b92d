#pragma once
// The cloths attached to elements (the wind flag's): the game logic owns one
// list, the element set-up adds a cloth for each flag tag, the game tick
// steps them all and the game's drawing draws them with their shaders.
//
// The list owns its entries and each entry owns its cloth. An entry without
// a shader is stepped but not drawn.
#include "core/COwnedPtrList.h"
#include "core/CVector3.h"
#include "simulation/CCloth.h"

#include <memory>

class CRenderDevice;
class CShader;

// One cloth of the list with the shader that draws it.
struct CEffectListEntry {
    CShader* pShader = nullptr; // not owned
    std::unique_ptr<CCloth> pCloth;
    int bActive = 1;
};

class CEffectList : public COwnedPtrList<CEffectListEntry> {
public:
    static constexpr int kPreallocated = 20;
    // The flag's grid.
    static constexpr int kClothColumns = 7;
    static constexpr int kClothRows = 7;
    static constexpr float kClothSpacing = 0.07f;

    CEffectList() : COwnedPtrList<CEffectListEntry>(kPreallocated) {}

    // A new flag cloth at the origin (its pole's top), bound to the gravity
    // value (the physics world's, read at every step; not owned), drawn with
    // the shader (none: not drawn). Answers the entry, owned by the list.
    CEffectListEntry* AddCloth(const CVector3& vOrigin, CShader* pShader, const float* pGravity);
    // One step of every cloth.
    void Step(float fTimeStep);
    // Every entry with a shader and a cloth, once per pass of its shader at
    // the time. Answers the cloths drawn.
    int Draw(CRenderDevice* pDevice, float fTime);
    // Deletes the entry with its cloth; 0 when it is not one of the list's.
    int Remove(CEffectListEntry* pEntry);
    void RemoveAll() { DeleteAll(); }
};
