// Ropes laid out as the game lays them (a solver object with rope objects below it, each with its
// head on the bar and its end on the floor), for the rope component tests. No game code: the
// heights and depths are the board's, written here as plain numbers.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/rope/rope.h"
#include "platform/scene/scene.h"

namespace ropetest {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpacing = 0.06f;

// Points every `spacing` along the polyline through `ctrl`.
std::vector<glm::vec3> Resample(const std::vector<glm::vec3>& ctrl, float spacing);

// A blueprint through `ctrl` at kSpacing, its first particle the "end" group, its last the "head".
std::shared_ptr<plat::RopeBlueprint> Blueprint(const std::vector<glm::vec3>& ctrl, int capacity = 128);

float PolylineLength(const std::vector<glm::vec3>& p);

// The game's layout: UluSolver with rope objects below it, each with its end and head objects.
struct RopeBoard {
  plat::Scene scene;
  plat::RopeSolver* solver;
  struct Rope {
    plat::GameObject* obj;
    plat::RopeActor* actor;
    plat::RopeCursor* cursor;
    plat::ParticleAttachment* start;  // head
    plat::ParticleAttachment* end;    // floor end
    plat::GameObject* head;
    plat::GameObject* endObj;
  };
  std::deque<Rope> ropes;  // stable references

  RopeBoard();

  // A rope through `ctrl`, given from the head on the bar down to the floor; particle 0 is the
  // floor end, 0.35 behind its end object, as the game sets it up.
  Rope& Add(std::vector<glm::vec3> ctrl, float thickness = 1.5f);

  void Step(int n = 1);
};

// The least surface distance between ropes ra and rb of the board (negative when they overlap).
float MinDistance(const RopeBoard& b, int ra, int rb);

// Short rope k of n: head on the bar, end on a floor point.
inline glm::vec3 HeadPos(int k, int n) { return {(static_cast<float>(k) - (n - 1) * 0.5f) * 0.6f, 2.0f, -2.23f}; }
inline glm::vec3 FloorParticle(float x) { return {x, 0.05f, -2.25f}; }

}  // namespace ropetest
