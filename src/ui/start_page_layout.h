// The start page keeps the board readable: the bar and the rope heads (whose order is the
// puzzle) are never under the level-path card.
//
// On short-rope levels the bar sits low and the card keeps its authored place. On long-rope
// levels the bar sits high, where the card would cover it, so the card shrinks about its top
// centre until it ends above the bar (down to a floor size; below that it moves under the bar's
// row of heads instead). Everything is measured on the screen as the camera shows it, so the rule
// holds for any screen shape.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/gui/draw_list.h"

namespace plat {
class GameObject;
}
namespace plat::gui {
class GObject;
}
class UiBase;

// Where the bar and the heads of the current board are drawn, in UI root units (the box around
// every active mesh under the scene object "Gang"), or none when there is no bar or camera.
std::optional<plat::gui::Rect> BarAndHeadsRect();

// Where the active meshes of a scene object and its children are drawn, in UI root units.
std::optional<plat::gui::Rect> DrawnRect(const plat::GameObject& object);

// An object's box in UI root units (position, size and scale through its parents).
plat::gui::Rect RootRect(const plat::gui::GObject& o);

class PathCardLayout {
 public:
  // The card's objects in MainView: "pathPanel", "txtPath", "listChallengeItem" (group "n17").
  static constexpr const char* kParts[] = {"pathPanel", "txtPath", "listChallengeItem"};
  // Smallest scale before the card moves below the heads instead.
  static constexpr float kMinScale = 0.4f;
  // Design units kept free between the card and the bar.
  static constexpr float kGap = 10.0f;

  // Puts the card of `mainView` where it leaves the bar and heads free.
  void Fit(UiBase& mainView);

 private:
  struct Authored {
    plat::gui::GObject* object;
    glm::vec2 pos;
  };
  std::vector<Authored> authored_;  // taken at the first fit, while the card is as authored
};
