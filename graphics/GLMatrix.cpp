/*
 * Copies engine matrices to OpenGL float arrays and rewrites a projection's third column as twice
 * itself minus the fourth.
 */
#include "graphics/GLMatrix.h"

namespace glmatrix {

void ToGL(const CMatrix& matrix, float aOut[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) aOut[r * 4 + c] = matrix.m[r][c];
}

void RemapDepth(float aMatrix[16])
{
    for (int r = 0; r < 4; ++r) aMatrix[r * 4 + 2] = 2.0f * aMatrix[r * 4 + 2] - aMatrix[r * 4 + 3];
}

} // namespace glmatrix
