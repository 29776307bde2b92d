#include "platform/ViewportIcon.h"

#include <cmath>

namespace {

constexpr uint32_t kTransparent = 0x00000000u;
constexpr uint32_t kSky = 0xFF5AA9E6u;
constexpr uint32_t kSkyEdge = 0xFF2F6FA8u;
constexpr uint32_t kBall = 0xFFD8322Bu;
constexpr uint32_t kBallShine = 0xFFFFB0A8u;
constexpr uint32_t kPlank = 0xFFB07A3Cu;
constexpr uint32_t kPlankGrain = 0xFF8A5A28u;
constexpr uint32_t kGear = 0xFF9AA0A6u;
constexpr uint32_t kGearHub = 0xFF5C6066u;

// Inside a square with corners rounded by radius r (all in unit coordinates).
bool InsideRoundedSquare(float x, float y, float r)
{
    float dx = std::fabs(x - 0.5f) - (0.5f - r);
    float dy = std::fabs(y - 0.5f) - (0.5f - r);
    if (dx <= 0.0f || dy <= 0.0f) return dx <= r && dy <= r;
    return dx * dx + dy * dy <= r * r;
}

uint32_t IconPixel(float x, float y)
{
    if (!InsideRoundedSquare(x, y, 0.18f)) return kTransparent;
    if (!InsideRoundedSquare((x - 0.5f) / 0.92f + 0.5f, (y - 0.5f) / 0.92f + 0.5f, 0.16f)) return kSkyEdge;

    // Ball on the left end of the plank, with a highlight.
    float bx = x - 0.32f, by = y - 0.36f;
    if (bx * bx + by * by <= 0.16f * 0.16f) {
        float hx = x - 0.27f, hy = y - 0.31f;
        return hx * hx + hy * hy <= 0.045f * 0.045f ? kBallShine : kBall;
    }
    // Plank across the middle.
    if (y >= 0.52f && y <= 0.62f && x >= 0.12f && x <= 0.88f) {
        return (y > 0.565f && y < 0.58f && x > 0.2f && x < 0.7f) ? kPlankGrain : kPlank;
    }
    // Gear under the plank: a disc with eight teeth and a hub.
    float gx = x - 0.5f, gy = y - 0.8f;
    float r = std::sqrt(gx * gx + gy * gy);
    if (r <= 0.05f) return kGearHub;
    float fAngle = std::atan2(gy, gx);
    float fTooth = std::cos(fAngle * 8.0f) > 0.3f ? 0.16f : 0.12f;
    if (r <= fTooth && y < 0.94f) return kGear;
    return kSky;
}

} // namespace

void DrawViewportIcon(uint32_t* pPixels, int nSize)
{
    if (!pPixels || nSize <= 0) return;
    for (int row = 0; row < nSize; ++row) {
        for (int col = 0; col < nSize; ++col) {
            float x = (static_cast<float>(col) + 0.5f) / static_cast<float>(nSize);
            float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(nSize);
            pPixels[row * nSize + col] = IconPixel(x, y);
        }
    }
}
