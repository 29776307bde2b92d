#pragma once
// The game logic on the shipped board with hand-made element templates for
// the editor tests: models with the tags the rules look at (written here),
// templates of balls, planks, arrows, zones, walls, rockets, hooks with rope
// and power tags and the connector dummies, entries of the first element-bar
// tab, and a fake connection list. Helpers press, move and release the
// mouse the way the per-frame logic calls the editor.
#include <string>

#include "TIMGameFixture.h"
#include "graphics/COrientedBox.h"
#include "scene/M3DOMScripter.h"
#include "simulation/LevelTestWorld.h"

namespace edittest {

// A model of a box collision volume (half extents) with tags.
inline CModelFileData MakeBoxModel(const std::vector<leveltest::STag>& aTags, const CVector3& vHalf)
{
    CModelFileData data = leveltest::MakeModel(aTags, 0.1f);
    data.aSpheres.clear();
    COrientedBox box;
    box.vHalfExtents = vHalf;
    data.aBoxes.push_back(box);
    return data;
}

inline std::string Templates()
{
    return leveltest::Crlf(
        "TEMPLATES\n{\n"
        "tmo_ball\n{\nBKS 1\nID 13\nBITS 00000000\n3DO o\n{\nMODEL EDIT_BALL\n}\n}\n"
        "tmo_plank\n{\nBKS 1\nID 20\nBITS 01000000\nTAGSNAP 1\n3DO o\n{\nMODEL EDIT_PLANK\n}\n}\n"
        "tmo_socket\n{\nBKS 1\nID 21\nTAGSNAP 1\n3DO o\n{\nMODEL EDIT_SOCKET\n}\n}\n"
        "tmo_arrow\n{\nBKS 1\nID 5\n3DO o\n{\nMODEL EDIT_BALL\n}\n}\n"
        "tmo_zone\n{\nBKS 1\nID 8\nBITS 00100000\n3DO o\n{\nMODEL EDIT_BALL\n}\n}\n"
        "tmo_wall_segment\n{\n3DO o\n{\nMODEL EDIT_BALL\n}\n}\n"
        "tmo_wall\n{\nBKS 1\nID 30\nBITS 01000000\n"
        "tmo_wall_segment\n{\nPOSREL -0.2, 0, 0\n}\ntmo_wall_segment\n{\nPOSREL 0, 0, 0\n}\n"
        "tmo_wall_segment\n{\nPOSREL 0.2, 0, 0\n}\n}\n"
        "tmo_heat_rocket\n{\nBKS 1\nID 51\nBITS 01000000\n3DO o\n{\nMODEL EDIT_BALL\n}\n}\n"
        "tmo_hook\n{\nBKS 1\nID 22\n3DO o\n{\nMODEL EDIT_HOOK\n}\n}\n"
        "tmo_rope_dummy\n{\nBKS 1\n3DO o\n{\nMODEL EDIT_BALL\n}\n}\n"
        "tmo_power_plug_dummy\n{\nBKS 1\n3DO o\n{\nMODEL EDIT_BALL\n}\n}\n"
        "}\n");
}

class CEditorWorld {
public:
    explicit CEditorWorld(const std::string& name) : m_connections(), m_world(name)
    {
        WriteModels();
        m_pGame = m_world.StartGame();
        if (!m_pGame) return;
        m_pGame->SetConnections(&m_connections);
        const std::string text = Templates();
        Scripter()->AddMOsFromText(nullptr, text.c_str(), static_cast<int>(text.size()), M3DOMScripter::kModeAdd);
        M3DOMNode* pTab = m_world.Manager()->GetScene()->FindByName("element_bar_00");
        // The tab holds these entries only (the shipped ones would lie under them).
        while (pTab->GetChildCount() > 0) pTab->RemoveChild(pTab->GetChild(0), 1);
        // One entry every 0.5 down the tab.
        std::string entries;
        const char* aEntries[] = {"tmo_ball 2",       "tmo_plank 99", "tmo_arrow 99",  "tmo_zone 99",
                                  "tmo_wall 99",      "tmo_heat_rocket 99", "tmo_hook 99", "tmo_socket 99",
                                  "tmo_rope_dummy 99", "tmo_power_plug_dummy 99"};
        for (int i = 0; i < 10; ++i) {
            const std::string entry = aEntries[i];
            entries += entry.substr(0, entry.find(' ')) + "\n{\nCOUNT " + entry.substr(entry.find(' ') + 1) +
                       "\nPOSREL 0, " + std::to_string(-0.5 * i) + ", 0\n}\n";
        }
        entries = leveltest::Crlf(entries);
        Scripter()->AddMOsFromText(pTab, entries.c_str(), static_cast<int>(entries.size()), M3DOMScripter::kModeAdd);
        m_world.Manager()->GetScene()->Refresh();
        m_pGame->EnterLabMode();
    }

    CTIMGame* Game() const { return m_pGame; }
    gametest::CGameWorld& World() { return m_world; }
    leveltest::CFakeConnections& Connections() { return m_connections; }
    M3DOMScripter* Scripter() const { return m_world.Manager()->GetScripter(); }
    M3DOMScene* Scene() const { return m_world.Manager()->GetScene(); }
    M3DOMNode* Placed() const { return m_pGame->GetLevel()->GetElements(); }
    M3DOMNode* Selection() const { return m_pGame->GetNode("selection"); }

    // The entry of the first element-bar tab of that name.
    M3DOMNode* Entry(const char* pszName) const
    {
        return m_world.Manager()->GetScene()->FindByName("element_bar_00")->FindByName(pszName);
    }
    // Takes a clone of an element-bar entry into the hand at a point.
    // (pressed on the entry, then carried to the point).
    M3DOMNode* Take(const char* pszName, float x, float y)
    {
        M3DOMNode* pEntry = Entry(pszName);
        Scene()->Refresh();
        m_pGame->SetCursorPosition(pEntry->m_vPos);
        M3DOMNode* pClone = m_pGame->CopyElement(pEntry, m_pGame->GetElementBars());
        MoveTo(x, y);
        return pClone;
    }
    // Moves the cursor, and the carried or dragged selection with it.
    void MoveTo(float x, float y)
    {
        m_pGame->SetCursorPosition(CVector3(x, y, 0.0f));
        if (m_pGame->GetElementReferences().pGrabbed)
            m_pGame->DragSelection();
        else if (Selection()->GetChildCount() > 0)
            m_pGame->SnapSelection(CVector3(x, y, 0.0f));
    }
    // A press at a point over an element (or nothing).
    void Press(float x, float y, M3DOMNode* pHovered = nullptr)
    {
        m_pGame->SetCursorPosition(CVector3(x, y, 0.0f));
        m_pGame->GetElementReferences().pHovered = pHovered;
        m_pGame->DropElement();
    }
    // A placed element of the template, placed directly.
    M3DOMNode* Put(const char* pszTemplate, float x, float y)
    {
        M3DOMNode* pTemplate = m_world.Manager()->GetTemplateScene()->FindByName(pszTemplate);
        M3DOMNode* pElement = pTemplate->Clone(Scene(), Placed());
        pElement->m_bRelativePosition = 0;
        pElement->m_vPos = CVector3(x, y, 0.0f);
        pElement->SetTargetToPosition();
        Scene()->Refresh(pElement);
        return pElement;
    }

private:
    void WriteModels()
    {
        const CVector3 vX(1, 0, 0), vY(0, 1, 0);
        std::string error;
        const std::string folder = m_world.File("");
        WriteModelFile((folder + "edit_ball.ucm").c_str(), leveltest::MakeModel({}, 0.25f), &error);
        WriteModelFile((folder + "edit_plank.ucm").c_str(),
                       MakeBoxModel({{"Pipe_a", CVector3(1.0f, 0, 0), vX}}, CVector3(1.0f, 0.05f, 0.2f)), &error);
        WriteModelFile((folder + "edit_socket.ucm").c_str(),
                       MakeBoxModel({{"Pipe_b", CVector3(-0.3f, 0, 0), vX * -1.0f}}, CVector3(0.3f, 0.3f, 0.2f)),
                       &error);
        WriteModelFile((folder + "edit_hook.ucm").c_str(),
                       leveltest::MakeModel({{"Power_a", CVector3(0, -0.2f, 0), vY * -1.0f},
                                             {"Rope_a", CVector3(0, 0.2f, 0), vY}},
                                            0.25f),
                       &error);
        std::string script = "# MORV Software Value Script\r\n";
        for (const char* p : {"EDIT_BALL edit_ball", "EDIT_PLANK edit_plank", "EDIT_SOCKET edit_socket",
                              "EDIT_HOOK edit_hook"}) {
            const std::string entry = p;
            const std::string name = entry.substr(0, entry.find(' '));
            const std::string file = folder + entry.substr(entry.find(' ') + 1) + ".ucm";
            script += "[" + name + "]\r\nType = \"MORV3D_GFX_MODEL\"\r\nFile = \"" + file + "\"\r\n";
        }
        const std::string path = folder + "edit_gfx.vsc";
        if (FILE* pFile = std::fopen(path.c_str(), "wb")) {
            std::fwrite(script.data(), 1, script.size(), pFile);
            std::fclose(pFile);
        }
        m_world.Gfx()->Load(path.c_str());
    }

    leveltest::CFakeConnections m_connections; // outlives the game and its level
    gametest::CGameWorld m_world;
    CTIMGame* m_pGame = nullptr;
};

} // namespace edittest
