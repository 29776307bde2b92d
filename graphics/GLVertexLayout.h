#pragma once
// Where each attribute sits inside a vertex of a vertex-format word (the flag
// words of the engine: PNT1 274, PCT2 578, PRC2T1 452, shadow 66). The OpenGL
// render device points its client arrays at these offsets.

struct SGLVertexLayout {
    int nStride = 0;         // vertex size in bytes
    int bPreTransformed = 0; // position kind 4: screen x, y, z and reciprocal w
    int nNormal = -1;        // byte offset of the normal, -1 without
    int nDiffuse = -1;       // ARGB diffuse colour word
    int nSpecular = -1;      // ARGB specular colour word
    int nTexCoordSets = 0;   // u, v pairs
    int aTexCoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Decodes a format word: position kind in the low four bits (2 xyz, 4 xyz and
// reciprocal w, 6 to 12 xyz with one to four blend weights), then normal (16),
// point size (32), diffuse (64), specular (128) and bits 8 to 11 texture sets.
SGLVertexLayout DecodeVertexFormat(unsigned nFormat);
