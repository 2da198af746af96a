/*
 * Runs a timeline by recomputing, for the current time, every item that has begun, rather than by
 * tracking which ones have fired. Play records the start values and registers with the root,
 * Advance moves the clock and calls ApplyAt, and Stop or the last run unregisters again. items_
 * and starts_ share their index, so the items must keep their sorted order after construction.
 */
#include "platform/gui/transition.h"

#include <algorithm>

#include "platform/gui/gobject.h"
#include "platform/gui/root.h"

namespace plat::gui {

Transition::Transition(GComponent* owner, std::string name, std::vector<TransitionItem> items)
    : owner_(owner), name_(std::move(name)), items_(std::move(items)) {
  // Later keys of the same property must win, so apply in time order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const TransitionItem& a, const TransitionItem& b) { return a.time < b.time; });
  for (auto& it : items_) total_ = std::max(total_, it.time + it.duration);
  starts_.resize(items_.size());
}

Transition::~Transition() {
  if (playing_ && Root::HasCurrent()) Root::Current().RemovePlaying(this);
}

GObject* Transition::Resolve(const TransitionItem& item) const {
  if (item.target.empty()) return owner_;
  return owner_ ? owner_->GetChild(item.target) : nullptr;
}

void Transition::CaptureStarts() {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto* o = Resolve(items_[i]);
    if (!o) continue;
    switch (items_[i].prop) {
      case TransitionProp::Position: starts_[i] = o->Position(); break;
      case TransitionProp::Scale: starts_[i] = o->Scale(); break;
      case TransitionProp::Alpha: starts_[i] = {o->Alpha(), 0}; break;
      case TransitionProp::Visible: starts_[i] = {o->Visible() ? 1.0f : 0.0f, 0}; break;
    }
  }
}

void Transition::Play(std::function<void()> onComplete, int times, float delay) {
  // A restart first jumps the old run to its end values and drops its completion action.
  if (playing_) Stop(true, false);
  onComplete_ = std::move(onComplete);
  // Zero counts as one run; a negative count never reaches zero in Advance, so it repeats until
  // Stop.
  remaining_ = times == 0 ? 1 : times;
  delay_ = delay;
  elapsed_ = 0;
  playing_ = true;
  if (Root::HasCurrent()) Root::Current().AddPlaying(this);
  // Has to come before ApplyAt(0), which may already change the properties being recorded. With a
  // delay the values are still those at the time of Play.
  CaptureStarts();
  if (delay_ <= 0) ApplyAt(0);
}

void Transition::Stop(bool setToComplete, bool processCallback) {
  if (!playing_) return;
  playing_ = false;
  if (Root::HasCurrent()) Root::Current().RemovePlaying(this);
  // A time past the end of every item makes each tween's k clamp to 1.
  if (setToComplete) ApplyAt(total_ + 1);
  auto done = std::move(onComplete_);
  onComplete_ = nullptr;
  if (processCallback && done) done();
}

void Transition::ApplyAt(float t) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& it = items_[i];
    if (t < it.time) continue;
    auto* o = Resolve(it);
    if (!o) continue;
    glm::vec2 v = it.to;
    if (it.duration > 0) {
      float k = std::min(1.0f, (t - it.time) / it.duration);
      glm::vec2 from = it.hasFrom ? it.from : starts_[i];
      v = from + (it.to - from) * Evaluate(it.ease, k);
    }
    switch (it.prop) {
      case TransitionProp::Position: o->SetPosition(v); break;
      case TransitionProp::Scale: o->SetScale(v); break;
      case TransitionProp::Alpha: o->SetAlpha(v.x); break;
      case TransitionProp::Visible: o->SetVisible(it.to.x != 0); break;
    }
  }
}

void Transition::Advance(float dt) {
  if (!playing_) return;
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > 0) return;
    // The part of the frame left after the delay counts as play time: delay 0.1 and dt 0.16 leave
    // 0.06.
    dt = -delay_;
    delay_ = 0;
  }
  elapsed_ += dt;
  // One long frame may finish several runs. With total_ 0.5, three runs and elapsed_ 1.2, two runs
  // end here and ApplyAt gets 0.2.
  while (playing_ && elapsed_ >= total_) {
    ApplyAt(total_ + 1);
    if (remaining_ > 0 && --remaining_ == 0) {
      playing_ = false;
      if (Root::HasCurrent()) Root::Current().RemovePlaying(this);
      // Moved out before the call, so a Play inside the action can store a new one without it
      // being wiped afterwards.
      auto done = std::move(onComplete_);
      onComplete_ = nullptr;
      if (done) done();  // may play this transition again
      return;
    }
    // The minimum step makes the loop end for a timeline of zero length.
    elapsed_ -= std::max(total_, 1e-3f);
  }
  if (playing_) ApplyAt(elapsed_);
}

}  // namespace plat::gui
