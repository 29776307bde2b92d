/*
 * Walks the fields of a format word in their order inside the vertex, adding each present
 * attribute's size to a running offset that ends as the stride.
 */
#include "graphics/GLVertexLayout.h"

SGLVertexLayout DecodeVertexFormat(unsigned nFormat)
{
    SGLVertexLayout layout;
    // Format 0 gives stride 0 and no attributes.
    if (nFormat == 0) return layout;
    int nOffset = 0;
    switch (nFormat & 0xF) {
    case 2:
        nOffset = 12;
        break;
    case 4:
        nOffset = 16;
        layout.bPreTransformed = 1;
        break;
    case 6:
        nOffset = 16;
        break;
    case 8:
        nOffset = 20;
        break;
    case 10:
        nOffset = 24;
        break;
    case 12:
        nOffset = 28;
        break;
    // Any other kind, including odd ones, adds no position bytes.
    default:
        break;
    }
    if (nFormat & 16) {
        layout.nNormal = nOffset;
        nOffset += 12;
    }
    // Point size shifts later offsets by 4 but has no offset field of its own.
    if (nFormat & 32) nOffset += 4;
    if (nFormat & 64) {
        layout.nDiffuse = nOffset;
        nOffset += 4;
    }
    if (nFormat & 128) {
        layout.nSpecular = nOffset;
        nOffset += 4;
    }
    // Sets above 8 still add 8 bytes each to the stride but are not recorded; e.g. 274 gives a
    // position of 12 bytes, the normal at 12, one set at 24 and a stride of 32.
    int nSets = static_cast<int>((nFormat >> 8) & 0xF);
    for (int i = 0; i < nSets; ++i) {
        if (i < 8) layout.aTexCoord[i] = nOffset;
        nOffset += 8;
    }
    layout.nTexCoordSets = nSets < 8 ? nSets : 8;
    layout.nStride = nOffset;
    return layout;
}
