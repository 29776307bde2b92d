/*
 * Keeps the game's connections in an owning list and serves both the level's handle-based
 * interface and direct callers. Handles arrive as untyped pointers and are matched against the
 * list by Find before any use, so an unknown handle does nothing. Removal cuts a connection before
 * deleting it. Update and Step pass the tick to every record in list order. Draw sets the world
 * transform once, then lets each record draw itself, and FindAt picks the nearest active, carrying
 * path.
 */
#include "simulation/CConnectionList.h"

#include "graphics/CCamera.h"
#include "graphics/CMatrixStack.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CShaderHandler.h"

CConnectionList::CConnectionList(CRenderDevice* pDevice, CCamera* pCamera, CShaderHandler* pShaders)
    : COwnedPtrList<CConnection>(kPreallocated), m_pDevice(pDevice), m_pCamera(pCamera), m_pShaders(pShaders)
{
}

// RemoveAll cuts each record before deleting it, so tags that outlive the list do not keep
// pointers to freed connections.
CConnectionList::~CConnectionList() { RemoveAll(); }

CConnection* CConnectionList::AddConnection(C3DObjectTag* pTagA, C3DObjectTag* pTagB, CShader* pShader)
{
    if (!pTagA) return nullptr;
    CConnection* pConnection = new CConnection(pTagA, pTagB, pShader);
    Add(pConnection);
    return pConnection;
}

void* CConnectionList::AddConnection(C3DObjectTag* pTagA, C3DObjectTag* pTagB, const char* pszShader)
{
    // Without a shader handler or without a name, the connection is made with a null shader.
    CShader* pShader = m_pShaders && pszShader ? m_pShaders->FindShader(pszShader) : nullptr;
    return AddConnection(pTagA, pTagB, pShader);
}

CConnection* CConnectionList::Find(const void* pConnection) const
{
    if (!pConnection) return nullptr;
    // A linear search by address: the handle is only compared, never dereferenced, until it
    // matches a held record.
    for (CConnection* p : *this) {
        if (p == pConnection) return p;
    }
    return nullptr;
}

void CConnectionList::RemoveConnection(void* pConnection)
{
    CConnection* p = Find(pConnection);
    if (!p) return;
    // Cut before the record goes, so that neither tag is left pointing at it.
    p->Cut();
    DeleteAt(GetList().Find(p));
}

void CConnectionList::RemoveAll()
{
    while (GetCount() > 0) RemoveConnection(GetList().GetHead());
}

void CConnectionList::SetPlayerMade(void* pConnection, int bPlayerMade)
{
    if (CConnection* p = Find(pConnection)) p->SetPlayerMade(bPlayerMade);
}

int CConnectionList::IsPlayerMade(const void* pConnection) const
{
    const CConnection* p = Find(pConnection);
    return p ? p->IsPlayerMade() : 0;
}

C3DObjectTag* CConnectionList::GetFirstTag(const void* pConnection) const
{
    const CConnection* p = Find(pConnection);
    return p ? p->GetTagA() : nullptr;
}

void CConnectionList::Update(int bRunning)
{
    for (CConnection* p : *this) p->Update(bRunning);
}

void CConnectionList::Step(float fTimeStep, int bRunning)
{
    for (CConnection* p : *this) p->Step(fTimeStep, bRunning);
}

int CConnectionList::Draw(float fTime)
{
    if (!m_pDevice) return 0;
    if (CMatrixStack* pStack = m_pDevice->GetMatrixStack())
        m_pDevice->SetTransform(TRANSFORM_WORLD, pStack->Top());
    const CVector3 vViewer = m_pCamera ? m_pCamera->GetPosition() : CVector3();
    int nDrawn = 0;
    // Counts a connection once if it drew at least one pass, not the number of passes.
    for (CConnection* p : *this) nDrawn += p->Draw(m_pDevice, vViewer, fTime) > 0 ? 1 : 0;
    return nDrawn;
}

CConnection* CConnectionList::FindAt(const CVector3& vPoint) const
{
    CConnection* pNearest = nullptr;
    // Starting at the pick threshold means only paths closer than it can win. The comparison
    // treats DistanceTo's answer as a squared distance. On equal distances the earlier connection
    // in the list wins, because the test is strict.
    float fNearest = kPickSquaredDistance;
    for (CConnection* p : *this) {
        // Inactive and cut connections cannot be picked.
        if (!p->IsActive() || !p->IsCarrying()) continue;
        const float fDistance = p->GetPath().DistanceTo(vPoint.x, vPoint.y);
        if (fDistance < fNearest) {
            fNearest = fDistance;
            pNearest = p;
        }
    }
    return pNearest;
}
