#pragma once
// The element studio: the game's element scene loaded from a run folder
// (gfx and shader scripts, the tag kinds in the game's order, the element
// script), and a small stage that draws one element template at a time in
// front of a paper backdrop, lit from the upper left like the game board,
// with its stencil shadow.
//
// With the OpenGL device (a window, so a display is needed) each picture is
// read back; with the recording device nothing is drawn to pixels, and the
// studio only checks that every template draws (for machines without a
// display).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CLogFile.h"
#include "graphics/CCamera.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CShaderHandler.h"

class CRenderDevice;
class CRenderDeviceGL;
class CRenderDeviceRecording;
class CViewportSDL;
class M3DOM;
class M3DOMNode;

class CElementStudio {
public:
    // One template and where it belongs.
    struct SEntry {
        M3DOMNode* pTemplate = nullptr;
        std::string category; // the name of its category node, empty when none
    };

    CElementStudio();
    ~CElementStudio();
    CElementStudio(const CElementStudio&) = delete;
    CElementStudio& operator=(const CElementStudio&) = delete;

    // Opens the device (OpenGL in a window of the picture size when bUseGL,
    // else the recording device), then loads the scene from the current
    // folder, which must be a run folder. 0 with a message on failure.
    int Open(int bUseGL, int nPictureSize, std::string* pError);

    // Every element template (BKS 1), category by category in script order.
    std::vector<SEntry> ListTemplates() const;

    // Draws one template alone. With the OpenGL device the picture (rows top
    // to bottom, 0xAARRGGBB) is read back into pPixels; with the recording
    // device pPixels is left empty. Answers the draw calls the element made
    // (0 when it drew nothing).
    int Draw(const M3DOMNode* pTemplate, std::vector<uint32_t>* pPixels);

    int GetPictureSize() const { return m_nSize; }

private:
    void SetUpStage();
    // Points the camera at the clone so that it fills most of the picture.
    void FrameElement(M3DOMNode* pElement);
    // Darkens, by a third, every pixel whose stencil count is at least 1.
    void DarkenShadows();

    int m_nSize = 0;
    std::unique_ptr<CViewportSDL> m_pViewport;
    std::unique_ptr<CRenderDeviceGL> m_pDeviceGL;
    std::unique_ptr<CRenderDeviceRecording> m_pRecording;
    CRenderDevice* m_pDevice = nullptr;
    CLogFile m_log;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    std::unique_ptr<M3DOM> m_pManager;
    M3DOMNode* m_pBackdrop = nullptr;
    CCamera m_camera;
    double m_dTimeStep = 0.0;
    double m_dClock = 0.0;
};
