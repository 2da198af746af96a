// A fingerprint of everything a frame would paint: the drawable and game area, the camera, every
// drawn mesh (object, place, mesh revision, material values), every live particle and the whole
// UI draw list. Two frames with the same fingerprint paint the same picture, so the window can
// keep showing the last one instead of drawing it again (an idle board costs no rendering).
#pragma once

#include <cstdint>

#include "platform/render/renderer.h"

namespace plat::render {

std::uint64_t FrameSignature(const FrameInput& in);

}  // namespace plat::render
