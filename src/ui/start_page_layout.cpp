/*
 * Measures the drawn board and the card in the same root units, then scales or moves the card
 * until the two are apart vertically.
 */
#include "ui/start_page_layout.h"

#include <algorithm>
#include <limits>

#include "platform/gui/gobject.h"
#include "platform/gui/root.h"
#include "platform/scene/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"
#include "ui/ui_base.h"

std::optional<plat::gui::Rect> BarAndHeadsRect() {
  if (!plat::Scene::HasCurrent()) return std::nullopt;
  plat::GameObject* gang = plat::Scene::Current().Find("Gang");
  return gang ? DrawnRect(*gang) : std::nullopt;
}

std::optional<plat::gui::Rect> DrawnRect(const plat::GameObject& object) {
  plat::Camera* cam = plat::Camera::Main();
  if (!cam || !plat::gui::Root::HasCurrent() || !object.ActiveInHierarchy()) return std::nullopt;
  std::vector<plat::MeshRenderer*> renderers;
  object.GetComponentsInChildren<plat::MeshRenderer>(renderers);
  auto& root = plat::gui::Root::Current();
  // The box starts inverted, so the first vertex sets both corners; with no vertex lo.x stays
  // above hi.x and the result is none.
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (auto* r : renderers) {
    if (!r->mesh || !r->gameObject().ActiveInHierarchy()) continue;
    const glm::mat4 m = r->gameObject().transform().LocalToWorldMatrix();
    for (const auto& v : r->mesh->vertices) {
      glm::vec3 s = cam->WorldToScreenPoint(glm::vec3(m * glm::vec4(v.position, 1.0f)));
      glm::vec2 p = root.ScreenToRoot({s.x, s.y});
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  if (lo.x > hi.x) return std::nullopt;
  return plat::gui::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

plat::gui::Rect RootRect(const plat::gui::GObject& o) {
  const auto xf = o.LocalToRoot();
  const glm::vec2 a = xf.Apply({0, 0}), b = xf.Apply(o.Size());
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void PathCardLayout::Fit(UiBase& mainView) {
  // Positions are taken once, because after a fit the objects hold moved ones.
  if (authored_.empty()) {
    for (const char* name : kParts) {
      auto& o = mainView.Obj(name);
      authored_.push_back({&o, o.Position()});
    }
  }
  // Scales each part about the anchor: with k 0.5 and anchor x 100, a part at 300 lands at 200.
  auto place = [&](float k, glm::vec2 anchor, float dy) {
    for (auto& a : authored_) {
      a.object->SetScale({k, k});
      a.object->SetPosition(anchor + (a.pos - anchor) * k + glm::vec2(0, dy));
    }
  };
  // Undoes the last fit first, so the card is measured at full size and scales never compound.
  place(1.0f, {0, 0}, 0);
  const auto bar = BarAndHeadsRect();
  if (!bar) return;
  const plat::gui::Rect card = RootRect(*authored_.front().object);  // the panel frames the card
  // Only vertical distance counts.
  const bool clear = card.y + card.h + kGap <= bar->y || card.y >= bar->y + bar->h + kGap;
  if (clear) return;
  // Shrink about the card's top centre so it ends above the bar.
  const glm::vec2 anchor{card.x + card.w * 0.5f, card.y};
  // With the card's top at 100, height 400 and the bar at 310, k is (310 - 10 - 100) / 400 = 0.5
  // and the card ends at 300. A bar at 230 gives 0.3, under kMinScale, so the card goes below.
  const float k = (bar->y - kGap - card.y) / card.h;
  if (k >= kMinScale) {
    place(std::min(k, 1.0f), anchor, 0);
    return;
  }
  // No room above: the card goes, at the floor size, just under the bar and its heads.
  place(kMinScale, anchor, bar->y + bar->h + kGap - card.y);
}
