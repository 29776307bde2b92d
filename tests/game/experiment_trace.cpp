// Traces one experiment of the built game lab on the real physics, for whoever
// tunes an experiment description: the elements' positions, turns and goal
// marks every few ticks, and the tick at which the level counts as solved.
//
//   experiment_trace <number> [--empty] [--every <ticks>] [--seconds <s>]
//                    [--sketch <file.png>] [--set <element> <x> <y> <degrees>]...
//
// <number> counts from 1 in the lab's order (the description files' order).
// Without --empty the stored solution is placed first. With --sketch the
// collision volumes are drawn, seen from the front, at every printed time:
// one picture per time on a sheet (static volumes grey, each moving body its
// own colour, goal zones not drawn). Run it from the build folder after
// building the lab (ninja -C build). --set moves and turns an element (its
// index in the printed list) before the run, to try placements without
// rebuilding the lab. --events prints the first tick at which each element
// moved, each part turned, a goal was reached, a state changed, power or wind
// came to a tag or a part vanished: what a description's "event" lines can name.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <ode/ode.h>

#include <vector>

#include "ExperimentEvents.h"
#include "ExperimentRun.h"
#include "tools/elementsheet/CSheetImage.h"

namespace {

// Degrees per radian; it turns the z rotation into degrees for printing, and --set's degrees back
// into radians.
constexpr float kRadToDeg = 57.29578f;

// Prints one line with the time and the goal count, then one line per element; nIndex is the
// element's place in the level's element list, which is the index --set takes.
void PrintElements(CTIMLevel* pLevel, int nTick)
{
    std::printf("t=%6.2f s  goals %d/%d%s\n", nTick / static_cast<double>(gametest::kTicksPerSecond),
                pLevel->GetReachedCount(), pLevel->GetGoalCount(), pLevel->IsSolved() ? "  SOLVED" : "");
    int nIndex = 0;
    for (M3DOMNode* pElement : *pLevel->GetElements()) {
        std::printf("  %2d %-28s x=%7.3f y=%7.3f z=%6.3f rot=%7.1f state=%6.2f%s%s\n", nIndex++, pElement->GetName(),
                    pElement->m_vPos.x, pElement->m_vPos.y, pElement->m_vPos.z, pElement->m_vRot.z * kRadToDeg,
                    pElement->m_fValF, pElement->m_nGoal ? " goal" : "", pElement->m_bGoalReached ? " REACHED" : "");
    }
}

// The board's front view of every collision volume in the physics space,
// as pixels of one sheet cell.
class CVolumeSketch {
public:
    // Pixels per side of one picture; with kSpan units across, one board unit is 50 pixels.
    static constexpr int kSize = 400;
    // The board area shown (what the game's level camera sees, with a margin):
    // x from kLeft, y from kBottom, kSpan units square; grid lines every unit.
    static constexpr double kLeft = -4.6;
    static constexpr double kBottom = -2.6;
    static constexpr double kSpan = 8.0;

    // Each call starts from an opaque white picture and draws the grid, then every geom in the
    // space's order, so a later geom covers an earlier one where they overlap.
    std::vector<uint32_t> Draw(dSpaceID space)
    {
        m_pixels.assign(static_cast<size_t>(kSize) * kSize, 0xFFFFFFFFu);
        DrawGrid();
        for (int i = 0; i < dSpaceGetNumGeoms(space); ++i) DrawGeom(dSpaceGetGeom(space, i));
        return m_pixels;
    }

private:
    // The casts truncate toward zero, so vertical lines fall on x = -4 to 3 and horizontal lines
    // on y = -2 to 5; for example x = -4 lands on pixel column (-4 + 4.6) × 50 = 30. The lines
    // through zero get the darker colour.
    void DrawGrid()
    {
        for (int u = static_cast<int>(kLeft); u <= kLeft + kSpan; ++u)
            for (int y = 0; y < kSize; ++y) Put(ToPixelX(u), y, u == 0 ? 0xFFB0B0D0u : 0xFFE4E4EEu);
        for (int v = static_cast<int>(kBottom); v <= kBottom + kSpan; ++v)
            for (int x = 0; x < kSize; ++x) Put(x, ToPixelY(v), v == 0 ? 0xFFB0B0D0u : 0xFFE4E4EEu);
    }

    // Only x and y of the position and rotation are used later, so the view looks along z and
    // depth is dropped. Geoms without a body are drawn grey. Only spheres and boxes are drawn;
    // every other class is skipped.
    void DrawGeom(dGeomID geom)
    {
        dVector3 vPos;
        dMatrix3 mRot;
        std::memcpy(vPos, dGeomGetPosition(geom), sizeof(vPos));
        std::memcpy(mRot, dGeomGetRotation(geom), sizeof(mRot));
        dGeomID inner = geom;
        // A transform geom carries its geom at an offset: the inner position is turned by the
        // outer rotation and added to the outer position, and the two rotations are multiplied, so
        // the inner shape is drawn where it sits in the world.
        if (dGeomGetClass(geom) == dGeomTransformClass) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            inner = dGeomTransformGetGeom(geom);
#pragma GCC diagnostic pop
            if (!inner) return;
            const dReal* p = dGeomGetPosition(inner);
            const dReal* r = dGeomGetRotation(inner);
            dVector3 vWorld;
            dMultiply0_331(vWorld, mRot, p);
            for (int k = 0; k < 3; ++k) vPos[k] += vWorld[k];
            dMatrix3 mInner;
            dMultiply0_333(mInner, mRot, r);
            std::memcpy(mRot, mInner, sizeof(mRot));
        }
        dBodyID body = dGeomGetBody(geom);
        const uint32_t nColour = body ? BodyColour(body) : 0xFF8C8C8Cu;
        switch (dGeomGetClass(inner)) {
        case dSphereClass: DrawCircle(vPos, dGeomSphereGetRadius(inner), nColour); break;
        case dBoxClass: {
            dVector3 vSides;
            dGeomBoxGetLengths(inner, vSides);
            DrawBox(vPos, mRot, vSides, nColour);
            break;
        }
        default: break;
        }
    }

    void DrawCircle(const dReal* vPos, double dRadius, uint32_t nColour)
    {
        // Radius in pixels: a 0.5-unit sphere gives 0.5 × 400 / 8 = 25. The scan square reaches
        // one pixel past the circle, each pixel is tested at its centre, and a ring under 1.2
        // pixels wide at the edge is darkened as an outline.
        const double r = dRadius * kSize / kSpan;
        const double cx = ToPixelXf(vPos[0]), cy = ToPixelYf(vPos[1]);
        for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= r) Put(x, y, d >= r - 1.2 ? Darker(nColour) : nColour);
            }
    }

    // The box's eight corners seen from the front, filled as their convex hull.
    void DrawBox(const dReal* vPos, const dReal* mRot, const dReal* vSides, uint32_t nColour)
    {
        std::vector<std::pair<double, double>> aPoints;
        // Bits 0, 1 and 2 of c pick the sign of each half side, giving the eight corners in the
        // box's own frame. ODE's 3 × 4 rotation rows start at indices 0 and 4, so those two rows
        // give world x and y.
        for (int c = 0; c < 8; ++c) {
            const double l[3] = {(c & 1 ? 0.5 : -0.5) * vSides[0], (c & 2 ? 0.5 : -0.5) * vSides[1],
                                 (c & 4 ? 0.5 : -0.5) * vSides[2]};
            const double wx = vPos[0] + mRot[0] * l[0] + mRot[1] * l[1] + mRot[2] * l[2];
            const double wy = vPos[1] + mRot[4] * l[0] + mRot[5] * l[1] + mRot[6] * l[2];
            aPoints.emplace_back(ToPixelXf(wx), ToPixelYf(wy));
        }
        const std::vector<std::pair<double, double>> hull = Hull(aPoints);
        // The hull's bounding box limits which pixels are tested; each pixel centre inside the
        // hull is filled, and those within 1.2 pixels of an edge are darkened.
        double x0 = kSize, x1 = 0, y0 = kSize, y1 = 0;
        for (const auto& pt : hull) {
            x0 = std::min(x0, pt.first), x1 = std::max(x1, pt.first);
            y0 = std::min(y0, pt.second), y1 = std::max(y1, pt.second);
        }
        for (int y = static_cast<int>(y0); y <= y1; ++y)
            for (int x = static_cast<int>(x0); x <= x1; ++x) {
                const double d = InsideDistance(hull, x + 0.5, y + 0.5);
                if (d >= 0.0) Put(x, y, d < 1.2 ? Darker(nColour) : nColour);
            }
    }

    // Monotone chain: the points are sorted by x then y, and a lower chain runs left to right and
    // an upper chain back. Each point that makes no left turn is dropped, so collinear and
    // repeated points fall out and the hull runs counter-clockwise in pixel x and y. The chain
    // ends on its first point again, and the resize removes that copy.
    static std::vector<std::pair<double, double>> Hull(std::vector<std::pair<double, double>> aPoints)
    {
        std::sort(aPoints.begin(), aPoints.end());
        std::vector<std::pair<double, double>> hull(2 * aPoints.size());
        size_t k = 0;
        auto cross = [](const std::pair<double, double>& o, const std::pair<double, double>& a,
                        const std::pair<double, double>& b) {
            return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
        };
        for (size_t i = 0; i < aPoints.size(); ++i) {
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], aPoints[i]) <= 0) --k;
            hull[k++] = aPoints[i];
        }
        // t keeps the upper chain from popping points of the finished lower chain.
        for (size_t i = aPoints.size() - 1, t = k + 1; i-- > 0;) {
            while (k >= t && cross(hull[k - 2], hull[k - 1], aPoints[i]) <= 0) --k;
            hull[k++] = aPoints[i];
        }
        hull.resize(k > 0 ? k - 1 : 0);
        return hull;
    }

    // The smallest distance to the hull's edges, negative outside.
    static double InsideDistance(const std::vector<std::pair<double, double>>& hull, double x, double y)
    {
        // A box seen edge-on projects to a line, whose hull has fewer than three points and no
        // inside, so nothing is drawn.
        if (hull.size() < 3) return -1.0;
        double dMin = 1e30;
        for (size_t i = 0; i < hull.size(); ++i) {
            const auto& a = hull[i];
            const auto& b = hull[(i + 1) % hull.size()];
            const double ex = b.first - a.first, ey = b.second - a.second;
            const double len = std::hypot(ex, ey);
            if (len <= 0.0) continue;
            // For the counter-clockwise hull, this cross product over the edge length is the
            // signed distance to the edge's line, positive inside. In a convex hull the smallest
            // of these is the distance to the nearest edge, and it turns negative as soon as the
            // point is outside any edge.
            dMin = std::min(dMin, (ex * (y - a.second) - ey * (x - a.first)) / len);
        }
        return dMin;
    }

    // The body's address, shifted and multiplied, picks one of eight colours, so one body keeps
    // its colour in every picture of a run; two bodies may share a colour.
    static uint32_t BodyColour(dBodyID body)
    {
        static const uint32_t aColours[] = {0xFFD9503Fu, 0xFF3F7FD9u, 0xFF3FA34Du, 0xFFE0A020u,
                                            0xFF9A4FD0u, 0xFF2AB3B3u, 0xFFD04F9Au, 0xFF7A5A2Au};
        const size_t n = (reinterpret_cast<uintptr_t>(body) >> 4) * 2654435761u;
        return aColours[(n >> 8) % (sizeof(aColours) / sizeof(aColours[0]))];
    }
    // Halves each channel and keeps alpha opaque; the mask clears the bit each channel's shift
    // pulls in from its neighbour, so 0xFFD9503F becomes 0xFF6C281F.
    static uint32_t Darker(uint32_t c) { return 0xFF000000u | ((c >> 1) & 0x7F7F7Fu); }
    static double ToPixelXf(double x) { return (x - kLeft) * kSize / kSpan; }
    // Board y grows upward and image rows grow downward, so y is flipped: kBottom maps to row 400
    // and kBottom + kSpan to row 0.
    static double ToPixelYf(double y) { return kSize - (y - kBottom) * kSize / kSpan; }
    static int ToPixelX(double x) { return static_cast<int>(ToPixelXf(x)); }
    static int ToPixelY(double y) { return static_cast<int>(ToPixelYf(y)); }
    void Put(int x, int y, uint32_t c)
    {
        // Clips to the picture, so shapes reaching past the shown area are cut off.
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) m_pixels[static_cast<size_t>(y) * kSize + x] = c;
    }

    std::vector<uint32_t> m_pixels;
};

int Usage()
{
    std::fprintf(stderr, "usage: experiment_trace <number from 1> [--empty] [--events] [--every <ticks>] [--seconds <s>] [--sketch <file.png>]\n"
                         "                        [--set <element> <x> <y> <degrees>]...\n");
    return 2;
}

// Prints every candidate event the first time it happens.
class CEventLog {
public:
    // Every element and all of its descendants are recorded once, at construction, so the
    // placements as they stand then, after the solution and the --set moves, become the baseline.
    explicit CEventLog(CTIMLevel* pLevel) : m_pLevel(pLevel)
    {
        M3DOMNode* pElements = pLevel->GetElements();
        for (int i = 0; i < pElements->GetChildCount(); ++i) Remember(pElements->GetChild(i), i);
    }
    // Meant to be called once per tick. Moves and turns are measured from each node's starting
    // place, not from the last tick. Each event kind prints once per node, except state, which
    // prints at every change and moves its baseline.
    void Observe(int nTick)
    {
        for (SNode& n : m_nodes) {
            // Once an element is removed from the list, each of its recorded nodes reports gone.
            if (!m_pLevel->GetElements()->HasChild(n.pElement)) {
                Once(n, "gone", nTick, "");
                continue;
            }
            M3DOMNode* p = n.pNode;
            if (std::hypot(p->m_vPos.x - n.vPos.x, p->m_vPos.y - n.vPos.y) > gametest::kEventMove) Once(n, "moves", nTick, "");
            for (int a = 0; a < 3; ++a)
                if (std::fabs(std::remainder(p->m_vRot.At(a) - n.vRot.At(a), 6.2831855f)) > gametest::kEventTurn)
                    Once(n, "turns", nTick, "");
            // Goal, state, tag and visibility checks apply only to the element's own node, not to
            // its children.
            if (p != n.pElement) continue;
            if (p->m_bGoalReached || p->m_bTargetReached) Once(n, "goal", nTick, "");
            if (p->m_fValF != n.fState) {
                n.fState = p->m_fValF;
                std::printf("tick %5d  state %-8g %d %s\n", nTick, static_cast<double>(p->m_fValF), n.nIndex, p->GetName());
            }
            if (Above(p, CTIMLevel::kTagPower, gametest::kEventPower)) Once(n, "power", nTick, "");
            if (Above(p, CTIMLevel::kTagWind, gametest::kEventWind)) Once(n, "wind", nTick, "");
            const C3DObject* pObject = p->GetObjectAt(0);
            if (!p->m_bVisible || (pObject && !pObject->m_bVisible)) Once(n, "gone", nTick, "");
        }
    }

private:
    struct SNode {
        M3DOMNode* pElement;
        M3DOMNode* pNode;
        int nIndex;
        CVector3 vPos, vRot;
        float fState;
        std::vector<std::string> seen;
    };
    // A breadth-first walk: the vector grows while it is read, so each child is appended and
    // visited in turn, and each node's current position, rotation and state become its baseline.
    void Remember(M3DOMNode* pElement, int nIndex)
    {
        std::vector<M3DOMNode*> nodes{pElement};
        for (size_t i = 0; i < nodes.size(); ++i) {
            for (M3DOMNode* pChild : *nodes[i]) nodes.push_back(pChild);
            m_nodes.push_back({pElement, nodes[i], nIndex, nodes[i]->m_vPos, nodes[i]->m_vRot, nodes[i]->m_fValF, {}});
        }
    }
    // Returns 1 when any tag of that kind holds a value larger than f in magnitude.
    static int Above(M3DOMNode* p, int nKind, float f)
    {
        for (int i = 0; i < p->CountTagsOfKind(nKind); ++i)
            if (std::fabs(p->GetTagOfKind(nKind, i)->fValue) > f) return 1;
        return 0;
    }
    // Kinds are remembered per node, so the same kind can still print for another node of the
    // element; a child node prints as element.child.
    void Once(SNode& n, const char* pszWhat, int nTick, const char*)
    {
        if (std::find(n.seen.begin(), n.seen.end(), pszWhat) != n.seen.end()) return;
        n.seen.push_back(pszWhat);
        std::printf("tick %5d  %-14s %d %s%s%s\n", nTick, pszWhat, n.nIndex, n.pElement->GetName(),
                    n.pNode == n.pElement ? "" : ".", n.pNode == n.pElement ? "" : n.pNode->GetName());
    }

    CTIMLevel* m_pLevel;
    std::vector<SNode> m_nodes;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    const int nNumber = std::atoi(argv[1]);
    if (nNumber < 1) return Usage();
    int bEmpty = 0;
    int bEvents = 0;
    int nEvery = 50;
    double dSeconds = -1.0;
    const char* pszSketch = nullptr;
    struct SMove {
        int nIndex;
        float x, y, fDegrees;
    };
    std::vector<SMove> aMoves;
    // An unknown option, or one missing its values, ends with the usage text and exit code 2;
    // --every is kept at 1 or more.
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--empty")) bEmpty = 1;
        else if (!std::strcmp(argv[i], "--events")) bEvents = 1;
        else if (!std::strcmp(argv[i], "--every") && i + 1 < argc) nEvery = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) dSeconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--sketch") && i + 1 < argc) pszSketch = argv[++i];
        else if (!std::strcmp(argv[i], "--set") && i + 4 < argc) {
            aMoves.push_back({std::atoi(argv[i + 1]), static_cast<float>(std::atof(argv[i + 2])),
                              static_cast<float>(std::atof(argv[i + 3])), static_cast<float>(std::atof(argv[i + 4]))});
            i += 4;
        }
        else return Usage();
    }

    // The lab's experiments count from 0, the command line from 1.
    gametest::CExperimentRun run(nNumber - 1);
    if (!run.Game()) {
        std::fprintf(stderr, "the game lab was not built or did not load\n");
        return 1;
    }
    if (!bEmpty && !run.PlaceSolution()) {
        std::fprintf(stderr, "experiment %d has no stored solution\n", nNumber);
        return 1;
    }
    CTIMLevel* pLevel = run.Level();
    // Moves come after the solution is placed, so they can override where it put an element; the
    // degrees become radians for the z rotation.
    for (const SMove& move : aMoves) {
        M3DOMNode* pElement = pLevel->GetElements()->GetChild(move.nIndex);
        if (!pElement) {
            std::fprintf(stderr, "no element %d\n", move.nIndex);
            return 2;
        }
        pElement->m_vPos.x = move.x;
        pElement->m_vPos.y = move.y;
        pElement->m_vRot.z = move.fDegrees / kRadToDeg;
        pElement->PlaceObjects();
    }
    // No --seconds, or a value of zero or less, means the level's own time value; the seconds are
    // then rounded to whole ticks.
    if (dSeconds <= 0.0) dSeconds = pLevel->GetTimeValue();
    const int nTicks = static_cast<int>(std::lround(dSeconds * gametest::kTicksPerSecond));
    std::printf("experiment %d \"%s\", time value %g s, %s\n", nNumber, pLevel->GetExperimentName(),
                static_cast<double>(pLevel->GetTimeValue()), bEmpty ? "nothing placed" : "stored solution placed");
    // Where the game would refuse to put a player's part down.
    for (const std::string& overlap : run.OverlappingParts()) std::printf("OVERLAP: player's part %s\n", overlap.c_str());

    // Only -2 counts as a failed start; any other result goes on to the stepped run below.
    if (run.RunUntilSolved(0) == -2) {
        std::fprintf(stderr, "the run did not start\n");
        return 1;
    }
    CVolumeSketch sketch;
    std::vector<std::pair<std::vector<uint32_t>, std::string>> aFrames;
    // Prints the elements and, with --sketch, keeps a picture of the physics space and its caption
    // for the sheet.
    auto snapshot = [&](int nTick) {
        PrintElements(pLevel, nTick);
        if (!pszSketch) return;
        char szCaption[64];
        std::snprintf(szCaption, sizeof(szCaption), "t=%.2f s  goals %d/%d", nTick / 100.0, pLevel->GetReachedCount(),
                      pLevel->GetGoalCount());
        aFrames.emplace_back(sketch.Draw(run.Game()->GetPhysWorld()->GetODESpace()), szCaption);
    };
    // With --events only event lines are printed, no element lists.
    if (!bEvents) snapshot(0);
    CEventLog events(pLevel);
    int nSolvedAt = -1;
    for (int nTick = 1; nTick <= nTicks; ++nTick) {
        const int nStep = run.Step(1);
        // A positive step result marks the level solved; only the first such tick is kept.
        if (nStep > 0 && nSolvedAt < 0) nSolvedAt = nTick;
        if (bEvents) events.Observe(nTick);
        else if (nTick % nEvery == 0 || nTick == nSolvedAt || nTick == nTicks) snapshot(nTick);
        // With --events the run goes on for kEventTicksAfterSolve ticks past the solve, so that
        // events the solve sets off still show.
        if (nSolvedAt > 0 && (!bEvents || nTick >= nSolvedAt + gametest::kEventTicksAfterSolve)) break;
    }
    if (pszSketch && !aFrames.empty()) {
        // Only the first 48 pictures go on the sheet; later frames are dropped.
        const int nFrames = static_cast<int>(std::min<size_t>(aFrames.size(), 48));
        CSheetImage sheet(nFrames, std::min(nFrames, 4), CVolumeSketch::kSize, 22);
        sheet.LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14);
        for (int i = 0; i < nFrames; ++i) {
            sheet.PutPicture(i, aFrames[static_cast<size_t>(i)].first);
            sheet.PutCaption(i, aFrames[static_cast<size_t>(i)].second);
        }
        if (!sheet.WritePng(pszSketch)) std::fprintf(stderr, "could not write %s\n", pszSketch);
    }
    if (nSolvedAt > 0) std::printf("SOLVED after %d ticks (%.2f s)\n", nSolvedAt, nSolvedAt / 100.0);
    else std::printf("NOT SOLVED within %.2f s\n", dSeconds);
    // Exit 0 when solved and 3 when not; load, solution and start failures returned 1 and bad
    // arguments or elements returned 2 earlier.
    return nSolvedAt > 0 ? 0 : 3;
}
