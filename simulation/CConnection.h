#pragma once
// One drawn connection between two tags of elements: a drive belt between two
// Wheel tags (kind 255), a power cable between two Power tags (254) or a rope
// between two Rope tags (253). The kind is tag A's.
//
// The connection keeps its path, the polyline that is drawn and picked:
//   - a belt is a closed loop round its two wheels (ComputeBeltPath), whose
//     radii are the state values (VALF) of the tags' elements;
//   - a cable hangs as a CRope of length 3.0 while the player edits and keeps
//     that shape during a run;
//   - a rope is the straight line between its tags while the player edits and
//     follows its physics chain during a run. The chain is built by the run's
//     physics build (CreateChain) from tag B to tag A.
//
// Ownership: the connection list owns the connections; a connection owns its
// path and its simulation object (the cable's cord or the rope's chain) and
// refers to its tags, which refer back to it (C3DObjectTag::pConnection).
// Cut undoes both directions: the tags forget the connection and the
// connection forgets the tags; deleting a connection cuts it first.
// Tag B may be none while the player carries the free end.
#include <cstdint>
#include <memory>

#include "core/CVector3.h"
#include "graphics/CPolyline.h"

class CPhysBody;
class CPhysChain;
class CPhysWorld;
class CRenderDevice;
class CRope;
class CShader;
class CTagKind;
struct C3DObjectTag;

// Fills the path with a closed belt round two wheels in the x-y plane: the
// arc on A (steps on A + 1 points on the far side from B), then the arc on B
// (steps on B + 1 points), each starting at a tangent point of the belt's
// straight runs. Step counts below 1 count as 1. One wheel inside the other
// gives a belt hugging the larger one. Answers 1; 0 with the path left as it
// was when the centres coincide or a value is not finite.
int ComputeBeltPath(CPolyline* pPath, const CVector3& vCentreA, float fRadiusA, int nStepsA,
                    const CVector3& vCentreB, float fRadiusB, int nStepsB);

class CConnection {
public:
    // Kind codes (tag A's kind).
    enum { kKindRope = 253, kKindCable = 254, kKindBelt = 255 };
    // Radius B of a connection without tag B.
    static constexpr float kLooseEndRadius = 0.125f;
    // The cable's cord.
    static constexpr float kCableLength = 3.0f;
    static constexpr int kCableSegments = 20;
    // The cable hangs this far in front of its tags (towards the viewer).
    static constexpr float kCableLift = 0.1f;
    // ... and rests on the board's floor (its top at -2.2, the cord's
    // thickness above it) instead of sagging through it into the panel below.
    static constexpr float kCableFloorY = -2.17f;
    // Points of the belt's arcs (minus one) on wheel A and wheel B.
    static constexpr int kBeltStepsA = 10;
    static constexpr int kBeltStepsB = 20;
    // Links of the rope's chain between its anchors.
    static constexpr int kChainLinks = 5;
    // Width of the drawn ribbon.
    static constexpr float kRibbonWidth = 0.03f;
    static constexpr uint32_t kRibbonColor = 0xffffffffu;

    // Tag A must be given; tag B may be null. The shader is not owned.
    CConnection(C3DObjectTag* pTagA, C3DObjectTag* pTagB, CShader* pShader);
    // Cuts the connection first.
    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // Follows moved tags (see the source for the rules per kind). Nothing
    // without both tags, except a carried loose end while not running.
    void Update(int bRunning);
    // A cable that is not running advances its cord and takes its path from
    // it; a rope that is running takes its path from its built chain. Nothing
    // without both tags, except a carried loose end while not running.
    void Step(float fTimeStep, int bRunning);
    // The path as a ribbon facing the viewer, once per pass of the shader.
    // Answers the passes drawn.
    int Draw(CRenderDevice* pDevice, const CVector3& vViewer, float fTime);

    // Both tags forget the connection (where they still point at it), the
    // connection forgets both tags and no longer carries.
    void Cut();
    // A new second end (or none): its element's state value becomes radius B
    // (kLooseEndRadius for none). The tag's own pointer is the caller's.
    void SetTagB(C3DObjectTag* pTagB);
    // Where the free end is while the player carries it (no tag B): the
    // path then runs from tag A to this point, so that the player sees what
    // he is laying. Setting tag B makes the point unused.
    void SetLooseEnd(const CVector3& vEnd);
    int HasLooseEnd() const { return !m_pTagB && m_bLooseEnd; }
    const CVector3& GetLooseEnd() const { return m_vLooseEnd; }
    // Tag A and tag B change places, with their radii and stored positions.
    void SwapEnds();

    // Where the connection's marker goes: a cable's point at half the cord's
    // length, else the midpoint of its two ends (the tags' last seen
    // positions) with z 0.
    CVector3 GetMiddle() const;

    // Builds the rope's chain in the world from tag B to tag A with the
    // bodies the tags' elements have there (either may be null: the static
    // world). Answers 1; 0 for a connection that is no rope, lacks a tag, or
    // whose chain the world refused.
    int CreateChain(CPhysWorld* pWorld, CPhysBody* pBodyA, CPhysBody* pBodyB, int nLinks = kChainLinks);

    int GetKind() const;
    int IsBelt() const { return GetKind() == kKindBelt; }
    int IsCable() const { return GetKind() == kKindCable; }
    int IsRope() const { return GetKind() == kKindRope; }

    CPolyline& GetPath() { return m_path; }
    const CPolyline& GetPath() const { return m_path; }
    C3DObjectTag* GetTagA() const { return m_pTagA; }
    C3DObjectTag* GetTagB() const { return m_pTagB; }
    const CVector3& GetLastPositionA() const { return m_vLastA; }
    const CVector3& GetLastPositionB() const { return m_vLastB; }
    float GetRadiusA() const { return m_fRadiusA; }
    float GetRadiusB() const { return m_fRadiusB; }
    // The cable's cord, or null.
    CRope* GetRope() const { return m_pRope.get(); }
    // The rope's chain (built or not), or null.
    CPhysChain* GetChain() const { return m_pChain.get(); }
    CShader* GetShader() const { return m_pShader; }
    void SetShader(CShader* pShader) { m_pShader = pShader; }
    int IsPlayerMade() const { return m_bPlayerMade; }
    void SetPlayerMade(int bPlayerMade) { m_bPlayerMade = bPlayerMade ? 1 : 0; }
    // Drawn and found by point queries.
    int IsActive() const { return m_bActive; }
    void SetActive(int bActive) { m_bActive = bActive ? 1 : 0; }
    // Carries (power, rotation, a load); cutting clears it.
    int IsCarrying() const { return m_bCarrying; }

private:
    static float RadiusOf(const C3DObjectTag* pTag);
    // The far end: tag B's place, or the carried loose end.
    const CVector3& EndB() const;
    void UpdateBelt();
    void UpdateCable();
    void UpdateRope();
    void StepRope();

    CPolyline m_path;
    C3DObjectTag* m_pTagA = nullptr;
    C3DObjectTag* m_pTagB = nullptr;
    CVector3 m_vLastA;
    CVector3 m_vLastB;
    CVector3 m_vLooseEnd;
    int m_bLooseEnd = 0;
    float m_fRadiusA = 0.0f;
    float m_fRadiusB = kLooseEndRadius;
    std::unique_ptr<CRope> m_pRope;
    std::unique_ptr<CPhysChain> m_pChain;
    CShader* m_pShader = nullptr;
    CTagKind* m_pKind = nullptr;
    int m_bPlayerMade = 0;
    int m_bActive = 1;
    int m_bCarrying = 1;
};
