// Transitions: named keyframed timelines of a component, authored in the package.
//
// Each item drives one property of one child (or of the component itself when `target` is
// empty) from `time` on: with a duration it eases from `from` to `to`, without one it sets `to`
// at that moment. Playing N times restarts the timeline N times; the completion action runs once
// at the very end. The root advances playing transitions every frame (scaled time).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/tween/tween.h"

namespace plat::gui {

class GComponent;
class GObject;

enum class TransitionProp { Position, Scale, Alpha, Visible };

struct TransitionItem {
  float time = 0;
  std::string target;  // child name; "" = the owning component
  TransitionProp prop = TransitionProp::Position;
  float duration = 0;
  glm::vec2 from{0.0f}, to{0.0f};  // Alpha uses x; Visible uses to.x != 0
  bool hasFrom = false;            // without "from" a tween starts where the property is
  Ease ease = Ease::OutQuad;
};

class Transition {
 public:
  Transition(GComponent* owner, std::string name, std::vector<TransitionItem> items);
  ~Transition();
  Transition(const Transition&) = delete;
  Transition& operator=(const Transition&) = delete;

  const std::string& Name() const { return name_; }
  float TotalDuration() const { return total_; }
  const std::vector<TransitionItem>& Items() const { return items_; }

  // times: how often to run the timeline (-1 = forever). Playing again restarts it.
  void Play(std::function<void()> onComplete = {}, int times = 1, float delay = 0);
  // Stops; with setToComplete the properties jump to their end values; processCallback runs the
  // completion action.
  void Stop(bool setToComplete = true, bool processCallback = false);
  bool IsPlaying() const { return playing_; }

  // Advances by dt seconds (the root calls this for every playing transition).
  void Advance(float dt);

 private:
  GObject* Resolve(const TransitionItem& item) const;
  void ApplyAt(float t);
  void CaptureStarts();

  GComponent* owner_;
  std::string name_;
  std::vector<TransitionItem> items_;
  std::vector<glm::vec2> starts_;  // start values of tweened items without "from"
  float total_ = 0;
  bool playing_ = false;
  float elapsed_ = 0, delay_ = 0;
  int remaining_ = 0;
  std::function<void()> onComplete_;
};

}  // namespace plat::gui
