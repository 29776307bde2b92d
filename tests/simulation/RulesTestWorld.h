#pragma once
// The level's headless world (LevelTestWorld.h) with a model that carries the
// named tags the element rules look for, an element template built on it, and
// helpers for bodies and contact records on the real physics world.
#include <string>

#include "graphics/ModelFile.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysContact.h"
#include "scene/CPhysVolumes.h"
#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

namespace leveltest {

class CRulesWorld : public CLevelWorld {
public:
    explicit CRulesWorld(const std::string& folder) : CLevelWorld(folder)
    {
        const CVector3 vX(1, 0, 0), vY(0, 1, 0);
        const std::vector<STag> aTags = {
            {"Ammo", CVector3(0, 0.1f, 0), vY},         {"Button", CVector3(0.2f, 0, 0), vX},
            {"Catch", CVector3(0, 0.15f, 0), vY},       {"Cut", CVector3(-0.3f, 0, 0), vX * -1},
            {"Cut01", CVector3(0.3f, 0, 0), vX},        {"Cut02", CVector3(0.3f, 0.2f, 0), vX},
            {"Direction", CVector3(0.1f, 0.1f, 0), vX}, {"Explode", CVector3(0, 0.05f, 0), vY},
            {"Force_a", CVector3(0, -0.2f, 0), vY},     {"Heat_a", CVector3(0, 0.25f, 0), vY},
            {"Mechanic01", CVector3(-0.1f, 0, 0), vY},  {"Nail", CVector3(0.05f, -0.1f, 0), vY},
            {"Pike", CVector3(0, 0.3f, 0), vY},         {"Power_a", CVector3(0, -0.3f, 0), vY * -1},
            {"Push", CVector3(0.05f, 0.05f, 0), vY},    {"Test", CVector3(0, 0.12f, 0), vY},
            {"Wind_a", CVector3(0.35f, 0, 0), vX}};
        std::string error;
        WriteModelFile((folder + "/rules.ucm").c_str(), MakeModel(aTags, 0.2f), &error);
        const std::string script = "# MORV Software Value Script\r\n" + ModelSection("MDL_RULES", folder + "/rules.ucm");
        testsupport::WriteFileBytes(folder + "/rules.vsc", script);
        Gfx().Load((folder + "/rules.vsc").c_str());
        AddScript("TEMPLATES\n{\n3DO to_rules\n{\nMODEL MDL_RULES\n}\n"
                  "tmo_rules\n{\nBKS 1\nID 0\n3DO to_rules\n{\n}\n}\n}\n");
    }

    // A placed element of a kind and name at a position.
    M3DOMNode* Element(int nKind, const char* pszName, float fX, float fY)
    {
        M3DOMNode* p = Place("tmo_rules", fX, fY);
        p->m_nID = nKind;
        if (pszName) p->SetName(pszName);
        Scene()->Refresh(p);
        return p;
    }
    // A sphere body for a node at its position (static or dynamic).
    CPhysBody* Body(M3DOMNode* pNode, int bStatic, float fRadius = 0.2f)
    {
        CPhysVolumes volumes;
        volumes.AddSphere(CVector3(), fRadius);
        CMatrix place = CMatrix::Identity();
        place.SetTranslation(pNode->m_vPos.x, pNode->m_vPos.y, 0.0f);
        CPhysBody* pBody = Physics().AddBody(volumes, pNode, bStatic, place, -1, 0);
        pNode->SetBody(pBody);
        return pBody;
    }
    // A contact record of two bodies at a point, the first moving with vA, the second with vB.
    static CPhysContact Contact(CPhysBody* pA, CPhysBody* pB, const CVector3& vPoint, const CVector3& vNormal,
                                const CVector3& vA, const CVector3& vB = CVector3())
    {
        CPhysContact c;
        c.pFirst = pA;
        c.pSecond = pB;
        c.vPoint = vPoint;
        c.vNormal = vNormal;
        c.vFirstVelocity = vA;
        c.vSecondVelocity = vB;
        c.fNormalSpeed = vA.Dot(vNormal);
        c.fPointSpeedSq = vA.Dot(vA);
        if (pA) pA->GetMass(&c.firstMass);
        if (pB) pB->GetMass(&c.secondMass);
        return c;
    }
};

} // namespace leveltest
