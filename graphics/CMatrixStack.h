#pragma once
// A stack of world matrices for drawing code: push, change the top, pop.
// The top is the last element; an empty stack answers the identity.
#include <vector>

#include "core/CMatrix.h"

class CMatrixStack {
public:
    CMatrixStack() = default;
    virtual ~CMatrixStack() = default;

    // Puts a copy of the top (the identity when empty) on top.
    void Push();
    // Removes the top; nothing when empty.
    void Pop();
    // Overwrites the top; nothing when empty.
    void SetTop(const CMatrix& matrix);
    // top = top x translation(x, y, z); nothing when empty.
    void Translate(float x, float y, float z);
    // The top matrix, or the identity when empty.
    CMatrix Top() const;

    int GetDepth() const { return static_cast<int>(m_aMatrices.size()); }
    void Clear() { m_aMatrices.clear(); }

private:
    std::vector<CMatrix> m_aMatrices;
};
