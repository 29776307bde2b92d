/*
 * Reads a sound script into value-script sections and builds one CScriptSound per new section, all
 * playing on the device given to Init. Sections pile up across Load calls, so each Load only turns
 * the sections it added into sounds. The master volume and the effects switch live here for the
 * sounds to read.
 */
#include "platform/CSoundHandler.h"

#include "core/CLogFile.h"
#include "core/CValueScript.h"
#include "core/StrUtil.h"
#include "platform/CScriptSound.h"
#include "platform/CSound.h"

IMPLEMENT_CLASS(CSoundHandler, CObject)

CSoundHandler::CSoundHandler() = default;

CSoundHandler::~CSoundHandler() { Clear(); }

int CSoundHandler::Init(CSoundDevice* pDevice)
{
    m_pDevice = pDevice;
    return 1;
}

int CSoundHandler::Load(const char* pszFileName)
{
    m_scriptFile = pszFileName ? pszFileName : "";
    int nBefore = m_sections.GetCount();
    if (!CValueScript::LoadAll(pszFileName, &m_sections)) {
        if (CLogFile* pLog = CSound::GetLog())
            pLog->Printf("\tsound script %s cannot be read\n", pszFileName);
        return 0;
    }
    // Only the sections this file added, in file order.
    CListPos<CValueScript*> pos = m_sections.GetList().GetPosAt(nBefore);
    for (; pos.IsValid(); pos.Next()) {
        CScriptSound* pSound = new CScriptSound();
        if (!pSound->Load(pos.Get(), m_pDevice, this)) {
            if (CLogFile* pLog = CSound::GetLog()) {
                pLog->Printf("\tsound script %s: section \"%s\" failed\n", pszFileName, pos.Get()->GetName());
            }
            delete pSound;
            return 0;
        }
        m_sounds.Add(pSound);
    }
    return 1;
}

// A linear search in load order, so of two sounds with one name only the earlier is ever found.
CScriptSound* CSoundHandler::FindSound(const char* pszName) const
{
    if (!pszName) return nullptr;
    for (CScriptSound* pSound : m_sounds) {
        if (StrEqual(pSound->GetName(), pszName)) return pSound;
    }
    return nullptr;
}

void CSoundHandler::SetVolume(int nMasterVolume)
{
    // For example, 500 becomes 0 and -20000 becomes -10000.
    m_nMasterVolume = nMasterVolume < -10000 ? -10000 : (nMasterVolume > 0 ? 0 : nMasterVolume);
    for (CScriptSound* pSound : m_sounds) pSound->ApplyVolume();
}

void CSoundHandler::StopAll(int bIncludeStreamed)
{
    for (CScriptSound* pSound : m_sounds) {
        if (pSound->IsStreamed() && !bIncludeStreamed) continue;
        pSound->Stop(-1);
    }
}

void CSoundHandler::Clear()
{
    m_sounds.DeleteAll();
    m_sections.DeleteAll();
}
