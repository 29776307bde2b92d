#pragma once
// The program's window icon, drawn in code: a red ball resting on a wooden
// plank that lies on a gear, on a sky-blue rounded square.
#include <cstdint>

// Draws the icon into nSize x nSize pixels, row by row from the top, each
// pixel 0xAARRGGBB. nSize of 16 or more gives a recognisable picture.
void DrawViewportIcon(uint32_t* pPixels, int nSize);
