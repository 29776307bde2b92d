#pragma once
// Engine matrices at the OpenGL boundary. The engine's row-major matrices for
// row vectors have the memory layout of OpenGL's column-major matrices for
// column vectors, so they are handed over unchanged; only the depth range of
// a projection differs (engine 0..w, OpenGL -w..w).
#include "core/CMatrix.h"

namespace glmatrix {

// The 16 floats of the matrix in memory order.
void ToGL(const CMatrix& matrix, float aOut[16]);
// Multiplies a projection (in the layout ToGL gives) by the depth remap
// z' = 2 z - w.
void RemapDepth(float aMatrix[16]);

} // namespace glmatrix
