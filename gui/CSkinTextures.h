#pragma once
// The textures one skinned window draws with, looked up by their GUI gfx
// entry names at the window's first draw whose application has a GUI gfx
// handler, and kept from then on (a name the gfx script lacks stays null: its pieces draw
// untextured). The focus glow, a file of the game's graphics, is kept alike.
#include <vector>

class CTexture2D;
class IWndApplication;

class CSkinTextures {
public:
    // pNames: nCount GUI entry names (static strings); bGlow: also keep the glow.
    CSkinTextures(const char* const* pNames, int nCount, int bGlow);

    // Looks the textures up once; later calls do nothing.
    void Resolve(IWndApplication* pApplication);
    // The texture of name i (in the order given), or null.
    CTexture2D* Get(int i) const;
    CTexture2D* GetGlow() const { return m_pGlow; }
    int IsResolved() const { return m_bResolved; }

private:
    const char* const* m_pNames;
    std::vector<CTexture2D*> m_aTextures;
    CTexture2D* m_pGlow = nullptr;
    int m_bGlow = 0;
    int m_bResolved = 0;
};
