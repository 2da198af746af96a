// A fingerprint of everything a frame would paint: the drawable and game area, the camera, every
// drawn mesh (object, place, mesh revision, material values), every live particle and the whole
// UI draw list. Two frames with the same fingerprint paint the same picture, so the window can
// keep showing the last one instead of drawing it again (an idle board costs no rendering).
//
// A mesh that moves by less than a pixel on the screen (a slow pulse, a creep) would change the
// fingerprint every frame without changing what a player sees. Given the places meshes stood at in
// the frame the window shows (ShownPlaces), the fingerprint counts such a mesh at its shown place,
// so the frame is drawn again only once some mesh has moved a pixel from where it is shown (or
// anything else changed). The shown picture then lags the scene by less than a pixel, as the rope
// tubes do (RopeMeshBuilder).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/renderer.h"

namespace plat {
class MeshRenderer;
}

namespace plat::render {

class ShownPlaces {
 public:
  // How far (in pixels of the game area, across the screen or its equivalent along the line of
  // sight) a mesh may move from its shown place before the frame counts as changed.
  static constexpr float kHeldPixels = 1.0f;

  // The frame whose fingerprint was taken last has been drawn: its places are the shown ones.
  // Returns the fingerprint of what was drawn (every mesh at its own place), which is what the
  // next fingerprints are to be compared with.
  std::uint64_t FrameDrawn() {
    shown_.swap(seen_);
    return seenSignature_;
  }

 private:
  friend class SignatureWalk;
  using Place = std::pair<const MeshRenderer*, glm::mat4>;
  // Where `r` stands in the shown frame; nullptr when it was not drawn there. `hint` is the index
  // it had (the scene is walked in the same order every frame).
  const glm::mat4* Shown(const MeshRenderer* r, std::size_t hint) const;

  std::vector<Place> shown_;  // the drawn frame's places, in walk order
  std::vector<Place> seen_;   // the last fingerprint's places (kept capacity: no allocation a frame)
  std::uint64_t seenSignature_ = 0;
};

// `shown` (optional) holds meshes that moved less than ShownPlaces::kHeldPixels at their shown
// place and records this frame's places; without it every change counts.
std::uint64_t FrameSignature(const FrameInput& in, ShownPlaces* shown = nullptr);

}  // namespace plat::render
