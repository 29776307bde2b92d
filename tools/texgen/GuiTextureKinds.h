#pragma once
// The shaped kinds of the user interface's textures: frame strips and corner
// pieces of the wooden dialog frame, the brass caption plate and buttons, the
// wooden rim of edit fields, the blue control field and the memo box's
// moulding. Each kind lays out its picture in the units the skin draws it
// with (for example a frame strip is 64 x 32 units, however many texels the
// recipe gives it), lit from the upper left with bevels and soft shadows,
// transparent where the skin lets what lies beneath show. The wood or brass
// grain comes from the recipe's two colours and seed.
//
//   gui_frame_top, gui_frame_bottom, gui_frame_left, gui_frame_right
//   gui_frame_corners (top-left and bottom-right corner), gui_frame_corners2
//   (top-right and bottom-left), gui_plate_ends, gui_plate_middle,
//   gui_button_ends, gui_button_middle, gui_button_pressed_ends,
//   gui_button_pressed_middle, gui_rim_ends, gui_rim_middle, gui_blue,
//   gui_box_corners, gui_box_h, gui_box_v
#include <cstdint>
#include <string>
#include <vector>

struct STextureRecipe;

// 1 when the kind is one of the shaped interface kinds above.
int IsGuiTextureKind(const std::string& kind);

// Renders a recipe of a shaped interface kind as rows top to bottom of red,
// green, blue, alpha bytes.
std::vector<uint8_t> RenderGuiTexture(const STextureRecipe& recipe);
