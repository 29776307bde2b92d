#pragma once
// Reading a recorded skin draw back: rectangles are strips of 4 pre-transformed
// vertices, texts triangle lists of 6 vertices per character.
#include <vector>

#include "graphics/CRenderDeviceRecording.h"

namespace skintest {

struct SRect {
    float x, y, w, h;
    uint32_t nColour;
    CTexture2D* pTexture;
};

inline std::vector<SRect> Rects(const CRenderDeviceRecording& device)
{
    std::vector<SRect> rects;
    for (const auto& draw : device.GetDraws()) {
        if (draw.nType != PT_TRIANGLESTRIP || draw.GetVertexCount() != 4) continue;
        const auto a = draw.Vertex<SVertexPRC2T1>(0);
        const auto d = draw.Vertex<SVertexPRC2T1>(3);
        rects.push_back({a.x, a.y, d.x - a.x, d.y - a.y, a.color, draw.apTextures[0]});
    }
    return rects;
}

// Characters of every text drawn, in order.
inline std::vector<int> TextLengths(const CRenderDeviceRecording& device)
{
    std::vector<int> lengths;
    for (const auto& draw : device.GetDraws())
        if (draw.nType == PT_TRIANGLELIST) lengths.push_back(draw.GetVertexCount() / 6);
    return lengths;
}

} // namespace skintest
