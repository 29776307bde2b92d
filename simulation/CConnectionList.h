#pragma once
// The game's connections (drive belts, power cables, ropes): an owning list of
// CConnection records in the order they were made. The game logic owns one;
// the level reaches it through ILevelConnections, the game's editor and
// drawing through this class.
//
// Each tick the game updates the list (tags that moved) and steps it (cables
// hang, ropes follow their chains during a run); each frame it draws it.
// Removing a connection cuts it first, so no tag keeps a pointer to a deleted
// record; removing a belt deletes nothing but the belt and its path.
//
// Handles that the level passes in are checked against the list: an unknown
// one is ignored.
#include "core/COwnedPtrList.h"
#include "simulation/CConnection.h"
#include "simulation/ILevelConnections.h"

class CCamera;
class CRenderDevice;
class CShader;
class CShaderHandler;

class CConnectionList : public COwnedPtrList<CConnection>, public ILevelConnections {
public:
    static constexpr int kPreallocated = 20;
    // A point picks a path when its squared x-y distance to it is below this
    // (a distance of about 0.07, a little more than twice the ribbon's width).
    static constexpr float kPickSquaredDistance = 0.005f;

    // None of the pointers is owned; each may be null (then nothing is drawn,
    // and shader names find no shader).
    CConnectionList(CRenderDevice* pDevice, CCamera* pCamera, CShaderHandler* pShaders);
    ~CConnectionList() override;
    CConnectionList(const CConnectionList&) = delete;
    CConnectionList& operator=(const CConnectionList&) = delete;

    // A new connection from tag A to tag B (or none) drawn with the shader,
    // appended; null without tag A. The tags' own pointers are the caller's.
    CConnection* AddConnection(C3DObjectTag* pTagA, C3DObjectTag* pTagB, CShader* pShader);
    // The record behind a handle when the list holds it, else null.
    CConnection* Find(const void* pConnection) const;
    // Cuts and deletes every connection.
    void RemoveAll();
    // Sets the world transform to the top of the device's matrix stack and
    // draws every active connection with its shader at the time. Answers the
    // connections drawn.
    int Draw(float fTime = 0.0f);
    // The connection whose path a point picks (see ILevelConnections).
    CConnection* FindAt(const CVector3& vPoint) const;

    CRenderDevice* GetDevice() const { return m_pDevice; }
    CCamera* GetCamera() const { return m_pCamera; }
    void SetCamera(CCamera* pCamera) { m_pCamera = pCamera; }

    // --- ILevelConnections ----------------------------------------------------------
    // The shader is looked up by name in the shader handler.
    void* AddConnection(C3DObjectTag* pTagA, C3DObjectTag* pTagB, const char* pszShader) override;
    void SetPlayerMade(void* pConnection, int bPlayerMade) override;
    int IsPlayerMade(const void* pConnection) const override;
    C3DObjectTag* GetFirstTag(const void* pConnection) const override;
    void RemoveConnection(void* pConnection) override;
    void Update(int bRunning) override;
    void Step(float fTimeStep, int bRunning) override;
    void* FindConnectionAt(const CVector3& vPoint) override { return FindAt(vPoint); }

private:
    CRenderDevice* m_pDevice = nullptr;
    CCamera* m_pCamera = nullptr;
    CShaderHandler* m_pShaders = nullptr;
};
