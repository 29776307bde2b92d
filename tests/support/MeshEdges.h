#pragma once
// Closure of a model's mesh as the stencil shadow needs it.
#include "graphics/ModelFile.h"

namespace testsupport {

// The number of edges of frame 0 not walked as often one way as the other,
// with vertices welded by position as the shadow volume welds them; 0 for a
// closed mesh.
int CountOpenEdges(const CModelFileData& data);

} // namespace testsupport
