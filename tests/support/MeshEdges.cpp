/*
 * Counts the open edges of frame 0's mesh: vertices are first welded by exact position, then each
 * triangle edge adds +1 or -1 to its unordered pair by walking direction, and the pairs left
 * unbalanced are counted.
 */
#include "MeshEdges.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace testsupport {

int CountOpenEdges(const CModelFileData& data)
{
    std::map<std::tuple<float, float, float>, int> positions;
    // Indexed by the raw vertex number, so every index in aIndices must be below
    // nVerticesPerFrame.
    std::vector<int> welded(data.nVerticesPerFrame);
    for (uint32_t v = 0; v < data.nVerticesPerFrame; ++v) {
        const SVertexPNT1& p = data.aVertices[v];
        // emplace keeps the first id for a repeated position, and a new position gets the map size
        // before insertion, so ids run 0, 1, 2 and so on.
        welded[v] = positions
                        .emplace(std::make_tuple(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f),
                                 static_cast<int>(positions.size()))
                        .first->second;
    }
    std::map<std::pair<int, int>, int> balance;
    // A trailing partial triangle is ignored.
    for (size_t t = 0; t + 2 < data.aIndices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = welded[data.aIndices[t + k]], b = welded[data.aIndices[t + (k + 1) % 3]];
            // A lone triangle (0,1,2) gives +1 to (0,1), +1 to (1,2) and -1 to (0,2), so 3 open
            // edges. Collapsed edges are skipped.
            if (a != b) balance[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : -1;
        }
    int nOpen = 0;
    for (const auto& edge : balance) nOpen += edge.second != 0;
    return nOpen;
}

} // namespace testsupport
