// What the shop's skin icons are drawn from: the rope colours of the progress store (the screens
// test checks this copy against MyGameInfo::ropeColors, so the icons cannot drift from the
// board) and the looks, shapes and colours the board's rope materials and scene give each skin.
#pragma once

#include <array>

namespace uiart {

struct Rgb {
  float r, g, b;
};

// MyGameInfo::ropeColors, rope ids 0..6 (exact multiples of 1/255).
inline constexpr std::array<Rgb, 7> kRopeColors = {{
    {250 / 255.0f, 129 / 255.0f, 18 / 255.0f},
    {254 / 255.0f, 195 / 255.0f, 51 / 255.0f},
    {52 / 255.0f, 255 / 255.0f, 255 / 255.0f},
    {250 / 255.0f, 21 / 255.0f, 0.0f},
    {0.0f, 128 / 255.0f, 159 / 255.0f},
    {58 / 255.0f, 174 / 255.0f, 188 / 255.0f},
    {24 / 255.0f, 64 / 255.0f, 221 / 255.0f},
}};

}  // namespace uiart
