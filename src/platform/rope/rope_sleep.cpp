// Sleeping islands of ropes at rest (rope_world.h). The game's boards settle into ropes hanging
// still, wound pairs pressed on each other among them; solving them every step changes nothing
// a player can see and is most of what a settled board costs.
#include <algorithm>
#include <numeric>

#include "platform/rope/rope_world.h"

namespace plat {

namespace {

// A rope is quiet while every particle stays within this distance (units; 4 % of the game's
// rope radius) of where it was when the rope's quiet steps began. A distance over a window, not
// a speed: a wound pair pressed together trembles at about 1e-2 units/s for ever without going
// anywhere, while a rope still creeping into its last shape five seconds after a landing (1e-3
// to 5e-3 units/s) leaves the window within the second and so finishes its creep first.
constexpr float kSleepDrift = 2e-3f;
// Steps in a row an island's ropes must be quiet before it sleeps (one second).
constexpr int kSleepSteps = 60;

}  // namespace

bool RopeWorld::Asleep(int rope) const { return IsRope(rope) && ropes_[rope].asleep; }

void RopeWorld::Stir(int rope) {
  ropes_[rope].asleep = false;
  ropes_[rope].restSteps = 0;
}

void RopeWorld::WakeAll() {
  for (int id = 0; id < static_cast<int>(ropes_.size()); ++id) Stir(id);
}

bool RopeWorld::WakeStirred() {
  if (!(def_ == lastDef_)) {
    lastDef_ = def_;
    WakeAll();
  }
  bool any = false, all = def_.sleeping;
  for (const Rope& r : ropes_) {
    if (!r.alive || !r.enabled) continue;
    any = true;
    all = all && r.asleep;
  }
  return any && all;
}

void RopeWorld::WakeTouched() {
  const auto asleep = [&](int particle) -> Rope& { return ropes_[owner_[particle]]; };
  bool some = false;
  for (const Rope& r : ropes_) some = some || (r.alive && r.enabled && r.asleep);
  if (!some) return;
  const int n = pairs_.size();
  // A pair of an awake and a sleeping rope wakes the sleeping one; repeated until no such pair
  // is left, so the island it belongs to wakes with it (an island is a handful of ropes).
  for (bool woke = true; woke;) {
    woke = false;
    for (int m = 0; m < n; ++m) {
      Rope& a = asleep(pairs_.a[m]);
      Rope& b = asleep(pairs_.b[m]);
      if (a.asleep == b.asleep) continue;
      Rope& sleeper = a.asleep ? a : b;
      sleeper.asleep = false;
      sleeper.restSteps = 0;
      woke = true;
    }
  }
  // Pairs of two sleeping ropes leave the solved list (keeping its order) for the contact list.
  int kept = 0;
  for (int m = 0; m < n; ++m) {
    if (asleep(pairs_.a[m]).asleep) {
      restingA_.push_back(pairs_.a[m]);
      restingB_.push_back(pairs_.b[m]);
      continue;
    }
    pairs_.MoveDown(m, kept++);
  }
  pairs_.resize(kept);
}

void RopeWorld::FallAsleep() {
  if (!def_.sleeping) return;
  const int ropes = static_cast<int>(ropes_.size());
  quietFrom_.resize(particles_.size());
  for (Rope& r : ropes_) {
    if (!r.alive || !r.enabled || r.asleep) continue;
    float moved2 = 0.0f;
    if (r.restSteps > 0)
      for (int i = r.first; i < r.first + r.active; ++i) {
        const glm::vec3 d = particles_[i].x - quietFrom_[i];
        moved2 = std::max(moved2, glm::dot(d, d));
      }
    if (r.restSteps > 0 && moved2 < kSleepDrift * kSleepDrift) {
      r.restSteps = std::min(r.restSteps + 1, kSleepSteps);
      continue;
    }
    // Stirred, or out of its window: the quiet steps count anew from here.
    for (int i = r.first; i < r.first + r.active; ++i) quietFrom_[i] = particles_[i].x;
    r.restSteps = 1;
  }
  // Islands: ropes joined by a solved candidate pair (pairs of two sleeping ropes join ropes
  // that already sleep together).
  island_.resize(ropes);
  std::iota(island_.begin(), island_.end(), 0);
  const auto root = [&](int id) {
    while (island_[id] != id) id = island_[id] = island_[island_[id]];
    return id;
  };
  for (int m = 0; m < pairs_.size(); ++m) {
    const int a = root(owner_[pairs_.a[m]]), b = root(owner_[pairs_.b[m]]);
    if (a != b) island_[std::max(a, b)] = std::min(a, b);
  }
  // An island sleeps when every rope in it is quiet: a rope still moving keeps awake whatever
  // rests on it. quietIsland_ is kept per root, in the roots' slots of the same table.
  quietIsland_.assign(ropes, 1);
  for (int id = 0; id < ropes; ++id) {
    const Rope& r = ropes_[id];
    if (r.alive && r.enabled && !r.asleep && r.restSteps < kSleepSteps) quietIsland_[root(id)] = 0;
  }
  for (int id = 0; id < ropes; ++id) {
    Rope& r = ropes_[id];
    if (!r.alive || !r.enabled || r.asleep || !quietIsland_[root(id)]) continue;
    r.asleep = true;
    // Whatever it wakes to, it starts from rest.
    for (int i = r.first; i < r.first + r.capacity; ++i) particles_[i].v = glm::vec3(0.0f);
  }
}

}  // namespace plat
