#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/rope/rope.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_loader.h"

using namespace plat;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpacing = 0.06f;

// Points every `spacing` along the polyline through `ctrl`.
std::vector<glm::vec3> Resample(const std::vector<glm::vec3>& ctrl, float spacing) {
  std::vector<glm::vec3> out{ctrl.front()};
  float carried = 0.0f;
  for (std::size_t i = 1; i < ctrl.size(); ++i) {
    glm::vec3 a = ctrl[i - 1], b = ctrl[i];
    float len = glm::length(b - a);
    float at = spacing - carried;
    while (at <= len) {
      out.push_back(a + (b - a) * (at / len));
      at += spacing;
    }
    carried = len - (at - spacing);
  }
  if (glm::length(out.back() - ctrl.back()) > 0.2f * spacing) out.push_back(ctrl.back());
  return out;
}

std::shared_ptr<RopeBlueprint> Blueprint(const std::vector<glm::vec3>& ctrl, int capacity = 128) {
  auto bp = std::make_shared<RopeBlueprint>();
  bp->positions = Resample(ctrl, kSpacing);
  bp->activeCount = static_cast<int>(bp->positions.size());
  bp->capacity = std::max(capacity, bp->activeCount);
  bp->radius = 0.045f;
  bp->spacing = kSpacing;
  bp->groups = {{"end", {0}}, {"head", {bp->activeCount - 1}}};
  return bp;
}

// The game's layout: UluSolver with rope objects below it, each with its end and head objects.
struct Board {
  Scene scene;
  RopeSolver* solver;
  struct Rope {
    GameObject* obj;
    RopeActor* actor;
    RopeCursor* cursor;
    ParticleAttachment* start;  // head
    ParticleAttachment* end;    // floor end
    GameObject* head;
    GameObject* endObj;
  };
  std::deque<Rope> ropes;  // stable references

  Board() { solver = scene.CreateObject("UluSolver").AddComponent<RopeSolver>(); }

  // A rope through `ctrl`, given from the head on the bar down to the floor; particle 0 is the
  // floor end, 0.35 behind its end object, as the game sets it up.
  Rope& Add(std::vector<glm::vec3> ctrl, float thickness = 1.5f) {
    std::reverse(ctrl.begin(), ctrl.end());
    int k = static_cast<int>(ropes.size());
    GameObject& go = scene.CreateObject("Rope" + std::to_string(k + 1), scene.Find("UluSolver"));
    Rope r;
    r.obj = &go;
    r.actor = go.AddComponent<RopeActor>();
    r.actor->particlePhase = k;
    r.actor->radiusScale = thickness;
    r.cursor = go.AddComponent<RopeCursor>();
    r.start = go.AddComponent<ParticleAttachment>();
    r.end = go.AddComponent<ParticleAttachment>();
    r.head = &scene.CreateObject("Head" + std::to_string(k));
    r.endObj = &scene.CreateObject("End" + std::to_string(k));
    auto bp = Blueprint(ctrl);
    r.head->transform().SetPosition(bp->positions.back());
    r.endObj->transform().SetPosition(bp->positions.front() + glm::vec3(0, 0, -0.35f));
    r.actor->SetBlueprint(bp);
    r.start->SetTarget(r.head);
    r.start->SetParticleGroup(r.actor->GroupCount() - 1);
    r.end->SetTarget(r.endObj);
    r.end->SetParticleGroup(0);
    ropes.push_back(r);
    return ropes.back();
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) scene.RunFixedStep(kDt);
  }
};

// Short rope k of n: head on the bar, end on a floor point.
glm::vec3 HeadPos(int k, int n) { return {(static_cast<float>(k) - (n - 1) * 0.5f) * 0.6f, 2.0f, -2.23f}; }
glm::vec3 FloorParticle(float x) { return {x, 0.05f, -2.25f}; }

// A crossing seen from the camera (x-y projection): where along each rope (arc length from its
// floor end, which the cursor never renumbers) and which rope is nearer the camera (smaller z).
struct Crossing {
  float sA, sB;
  bool aInFront;
};

std::vector<Crossing> CrossingsOf(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b, float minY) {
  std::vector<Crossing> out;
  float sa = 0.0f;
  for (std::size_t i = 0; i + 1 < a.size(); sa += glm::length(a[i + 1] - a[i]), ++i) {
    glm::vec3 a0 = a[i], a1 = a[i + 1];
    float sb = 0.0f;
    for (std::size_t j = 0; j + 1 < b.size(); sb += glm::length(b[j + 1] - b[j]), ++j) {
      glm::vec3 b0 = b[j], b1 = b[j + 1];
      glm::vec2 r(a1 - a0), s(b1 - b0), q(b0 - a0);
      float den = r.x * s.y - r.y * s.x;
      if (std::abs(den) < 1e-9f) continue;
      float t = (q.x * s.y - q.y * s.x) / den;
      float u = (q.x * r.y - q.y * r.x) / den;
      if (t < 0 || t > 1 || u < 0 || u > 1) continue;
      glm::vec3 pa = a0 + (a1 - a0) * t, pb = b0 + (b1 - b0) * u;
      if (pa.y < minY || pb.y < minY) continue;  // ropes lying on the floor overlap in projection
      out.push_back({sa + glm::length(a1 - a0) * t, sb + glm::length(b1 - b0) * u, pa.z < pb.z});
    }
  }
  return out;
}

// Passing through shows as a crossing that stays where it is along both ropes but swaps which
// rope is in front. Crossings that appear or vanish (at the floor, or in pairs) are not flips.
int Flips(const std::vector<Crossing>& before, const std::vector<Crossing>& now) {
  int flips = 0;
  for (const Crossing& c : now) {
    const Crossing* match = nullptr;
    float best = 0.15f;
    for (const Crossing& p : before) {
      float d = std::max(std::abs(c.sA - p.sA), std::abs(c.sB - p.sB));
      if (d < best) best = d, match = &p;
    }
    if (match && match->aInFront != c.aInFront) ++flips;
  }
  return flips;
}

float MinDistance(const Board& b, int ra, int rb) {
  return b.solver->World().RopeDistance(b.ropes[ra].actor->RopeId(), b.ropes[rb].actor->RopeId());
}

float PolylineLength(const std::vector<glm::vec3>& p) {
  float len = 0.0f;
  for (std::size_t i = 1; i < p.size(); ++i) len += glm::length(p[i] - p[i - 1]);
  return len;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(RopeBlueprintTest, ParsesTheDocumentedFormat) {
  auto bp = RopeBlueprint::Parse(
      R"({"capacity": 8, "activeCount": 3, "radius": 0.05, "positions": [[0,0,0],[0,1,0],[0,2,0]],
          "groups": [{"name": "end", "particles": [0]}, {"name": "head", "particles": [2]}]})",
      "bp.json");
  EXPECT_EQ(bp.capacity, 8);
  EXPECT_EQ(bp.activeCount, 3);
  EXPECT_FLOAT_EQ(bp.spacing, 1.0f);
  EXPECT_FLOAT_EQ(bp.RestLength(), 2.0f);
  ASSERT_EQ(bp.groups.size(), 2u);
  EXPECT_EQ(bp.groups[1].particles, std::vector<int>{2});
  auto again = RopeBlueprint::Parse(bp.ToJson(), "again.json");
  EXPECT_EQ(again.positions, bp.positions);
  EXPECT_EQ(again.groups[0].name, "end");
}

TEST(RopeBlueprintTest, BadDataNamesFileAndField) {
  const std::string ok = R"("radius": 0.05, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [0]}, {"particles": [1]}])";
  struct Case {
    std::string json;
    std::string field;
  };
  const std::vector<Case> cases = {
      {R"({"activeCount": 2, )" + ok + "}", "\"capacity\": missing"},
      {R"({"capacity": 1, "activeCount": 2, )" + ok + "}", "\"capacity\""},
      {R"({"capacity": 4, "activeCount": 5, )" + ok + "}", "\"activeCount\""},
      {R"({"capacity": 4, "activeCount": 3, )" + ok + "}", "\"positions\": has 2 entries"},
      {R"({"capacity": 4, "activeCount": 2, "radius": -1, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [0]}]})",
       "\"radius\""},
      {R"({"capacity": 4, "activeCount": 2, "radius": 0.05, "positions": [[0,0,0],[0,"x",0]], "groups": [{"particles": [0, 1]}]})",
       "\"positions[1]\""},
      {R"({"capacity": 4, "activeCount": 2, "radius": 0.05, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [1]}]})",
       "\"groups[0].particles\""},
      {R"({"capacity": 4, "activeCount": 2, "radius": 0.05, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [0]}, {"particles": [7]}]})",
       "\"groups[1].particles\""},
      {R"({"capacity": 4, "activeCount": 2, "radius": 0.05, "positions": [[0,0,0],[0,1,0]], "groups": [{"particles": [0]}]})",
       "\"groups[0].particles\": must hold the last"},
  };
  for (const auto& c : cases) {
    try {
      RopeBlueprint::Parse(c.json, "Blueprints/Short/Rope1/3.json");
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const DataError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("Blueprints/Short/Rope1/3.json: field "), std::string::npos) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
  }
  EXPECT_THROW(RopeBlueprint::Load("Blueprints/Nowhere/Rope9/99"), DataError);
}

// ---------------------------------------------------------------------------------------------

TEST(RopeWorldTest, HangingRopeStretchesAtMostTwoPercent) {
  RopeWorld w;
  std::vector<glm::vec3> pts;
  for (int k = 0; k < 64; ++k) pts.push_back({0.0f, 4.5f - 0.001f * k, static_cast<float>(k) * kSpacing});
  RopeDef def;
  def.capacity = 64;
  int rope = w.CreateRope(def, pts);
  w.SetPin(w.FirstParticle(rope) + 63, pts[63], pts[63]);
  std::vector<glm::vec3> now;
  float worst = 0.0f;
  for (int step = 0; step < 600; ++step) {  // swings down and settles
    w.Step(kDt, false);
    w.CopyPositions(rope, now);
    worst = std::max(worst, PolylineLength(now) / w.RestLength(rope) - 1.0f);
  }
  EXPECT_LT(worst, 0.02f);
  EXPECT_NEAR(now.front().x, 0.0f, 0.05f);  // hangs straight below the pin
  EXPECT_LT(now.front().y, 4.5f - 3.5f);
}

TEST(RopeWorldTest, SamePhaseNeverCollidesOtherPhasesDo) {
  // Rope b, pinned at both ends, arches over the taut rope a and sags onto it.
  std::vector<glm::vec3> a, b = Resample({{0.0f, 1.0f, -0.45f}, {0.0f, 1.25f, 0.0f}, {0.0f, 1.0f, 0.45f}}, kSpacing);
  for (int k = 0; k < 16; ++k) a.push_back({-0.45f + k * kSpacing, 1.0f, 0.0f});
  for (int phaseB : {0, 1}) {
    RopeWorld w;
    RopeDef def;
    def.capacity = 32;
    int ra = w.CreateRope(def, a);
    def.phase = phaseB;
    int rb = w.CreateRope(def, b);
    for (int r : {ra, rb}) {
      int first = w.FirstParticle(r), last = first + w.ActiveCount(r) - 1;
      w.SetPin(first, w.Position(first), w.Position(first));
      w.SetPin(last, w.Position(last), w.Position(last));
    }
    for (int i = 0; i < 120; ++i) w.Step(kDt, true);
    const float aMiddle = w.Position(w.FirstParticle(ra) + 8).y;
    const float bMiddle = w.Position(w.FirstParticle(rb) + w.ActiveCount(rb) / 2).y;
    if (phaseB == 0) {
      EXPECT_LT(bMiddle, aMiddle - 0.05f) << "a rope of the same phase sags through";
    } else {
      EXPECT_GT(bMiddle, aMiddle + 0.05f) << "a rope of another phase rests on the rope";
      EXPECT_GT(w.RopeDistance(ra, rb), -0.02f);
    }
  }
}

TEST(RopeWorldTest, FallsOntoBoxesAndTheFloor) {
  struct Case {
    bool box;
    float floorHeight;
    float restsAt;  // centre height of the particles over the box or floor
  };
  // The box is turned 45 degrees about y (its top stays level), which exercises the rotation.
  for (const Case& c : {Case{false, 0.0f, 0.045f}, Case{false, 0.5f, 0.545f}, Case{true, 0.0f, 1.25f + 0.045f}}) {
    RopeWorld w;
    w.Settings().floorHeight = c.floorHeight;
    RopeBox box{{0.0f, 1.0f, 0.0f}, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)), {1.0f, 0.25f, 1.0f}};
    if (c.box) w.SetBoxes(std::span<const RopeBox>(&box, 1));
    std::vector<glm::vec3> pts;
    for (int k = 0; k < 12; ++k) pts.push_back({-0.33f + k * kSpacing, 2.0f, 0.0f});
    RopeDef def;
    def.capacity = 12;
    int rope = w.CreateRope(def, pts);
    for (int i = 0; i < 120; ++i) w.Step(kDt, false);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(w.Position(w.FirstParticle(rope) + k).y, c.restsAt, 0.01f) << k;
  }
}

// ---------------------------------------------------------------------------------------------

TEST(RopeSolverTest, EventRaisedOncePerStepOnlyWhileSubscribed) {
  struct Listener {
    int calls = 0;
    std::vector<Contact> last;
    void OnContacts(const std::vector<Contact>& c) {
      ++calls;
      last = c;
    }
  } listener;
  Board b;
  // Two ropes crossing in a full twist, so there are contacts to list.
  b.Add({HeadPos(0, 2), {0.0f, 1.2f, -2.30f}, FloorParticle(0.4f)});
  b.Add({HeadPos(1, 2), {0.0f, 1.2f, -2.18f}, FloorParticle(-0.4f)});
  b.Step(30);
  EXPECT_TRUE(b.solver->World().Contacts().empty()) << "gathered without listeners";
  b.solver->OnParticleCollision.Add(&listener, &Listener::OnContacts);
  b.Step(3);
  EXPECT_EQ(listener.calls, 3);
  ASSERT_FALSE(listener.last.empty());
  for (const Contact& c : listener.last) {
    // Each pair is listed from both sides with the same distance.
    bool mirrored = std::any_of(listener.last.begin(), listener.last.end(), [&](const Contact& o) {
      return o.particleA == c.particleB && o.particleB == c.particleA && o.distance == c.distance;
    });
    EXPECT_TRUE(mirrored);
    EXPECT_LT(c.distance, b.solver->World().Settings().contactMargin);
    EXPECT_NE(b.solver->ParticleToActor(c.particleA), b.solver->ParticleToActor(c.particleB));
  }
  b.solver->OnParticleCollision.Remove(&listener, &Listener::OnContacts);
  b.Step(3);
  EXPECT_EQ(listener.calls, 3);
}

// The game's contact test: does rope `k` have a contact closer than 0.01 as the first particle?
bool TouchesAnother(Board& b, int k) {
  bool touching = false;
  int raised = 0;
  auto key = HandlerKey::Slot(&b, 1);
  b.solver->OnParticleCollision.AddKeyed(key, [&](const std::vector<Contact>& contacts) {
    ++raised;
    for (const Contact& c : contacts) {
      RopeActor* a = b.solver->ParticleToActor(c.particleA);
      if (c.distance < 0.01f && a && a->gameObject().Name() == b.ropes[k].obj->Name()) touching = true;
    }
  });
  b.Step();
  b.solver->OnParticleCollision.RemoveKeyed(key);
  EXPECT_EQ(raised, 1);
  return touching;
}

TEST(RopeSolverTest, TwistedRopesTouchRopesHangingApartDoNot) {
  {
    // A full twist: each rope winds once around the other between the bar and the floor.
    std::vector<glm::vec3> ca{HeadPos(0, 2)}, cb{HeadPos(1, 2)};
    for (int i = 0; i <= 16; ++i) {
      float a = 6.2831853f * i / 16.0f, y = 1.6f - 1.0f * i / 16.0f;
      glm::vec3 off(-0.08f * std::cos(a), 0.0f, 0.08f * std::sin(a));
      ca.push_back(glm::vec3(0, y, -2.24f) + off);
      cb.push_back(glm::vec3(0, y, -2.24f) - off);
    }
    ca.push_back(FloorParticle(-0.4f));
    cb.push_back(FloorParticle(0.4f));
    Board b;
    b.Add(ca);
    b.Add(cb);
    b.Step(240);
    EXPECT_TRUE(TouchesAnother(b, 0));
    EXPECT_TRUE(TouchesAnother(b, 1));
    EXPECT_GT(MinDistance(b, 0, 1), -0.03f);
  }
  {
    Board b;
    b.Add({HeadPos(0, 2), FloorParticle(-0.4f)});
    b.Add({HeadPos(1, 2), FloorParticle(0.4f)});
    b.Step(240);
    EXPECT_FALSE(TouchesAnother(b, 0));
    EXPECT_FALSE(TouchesAnother(b, 1));
  }
}

// ---------------------------------------------------------------------------------------------

TEST(RopeCursorTest, ChangesLengthAtTheHeadWithoutJumps) {
  Board b;
  auto& r = b.Add({HeadPos(0, 1), FloorParticle(0.0f)});
  r.end->ClearTarget();  // hanging free from the head, so any length is reachable
  b.Step(60);
  std::vector<glm::vec3> before, after;
  float maxJump = 0.0f;
  auto change = [&](float length) {
    r.actor->CopyPositions(before);
    r.cursor->ChangeLength(length);
    EXPECT_NEAR(r.cursor->RestLength(), length, 1e-4f);
    r.actor->CopyPositions(after);
    const std::size_t kept = std::min(before.size(), after.size()) - 1;
    for (std::size_t i = 0; i < kept; ++i) ASSERT_EQ(after[i], before[i]) << "the floor side moved";
    ASSERT_EQ(after.back(), before.back()) << "the head particle moved";
    for (std::size_t i = before.size() - 1; i < after.size(); ++i)  // the new particles, if any
      ASSERT_LT(glm::length(after[i] - after[i - 1]), 1.5f * kSpacing) << "a new particle off the rope at " << i;
    EXPECT_EQ(r.actor->Groups().back().particles, std::vector<int>{r.actor->ActiveParticleCount() - 1});
    b.Step();
    r.actor->CopyPositions(after);
    for (std::size_t i = 0; i < std::min(before.size(), after.size()) - 1; ++i)
      maxJump = std::max(maxJump, glm::length(after[i] - before[i]));
    EXPECT_LT(glm::length(after.back() - r.head->transform().Position()), 1e-4f) << "head left its object";
  };
  const float start = r.cursor->RestLength();
  for (int s = 1; s <= 120; ++s) change(start + 2.0f * s / 120.0f);  // the game's 2 s tween
  EXPECT_LT(maxJump, 0.1f);
  maxJump = 0.0f;
  while (r.cursor->RestLength() - 7.5f * kDt > 1.0f) change(r.cursor->RestLength() - 7.5f * kDt);  // reel-in
  EXPECT_LT(maxJump, 0.3f);
  r.cursor->ChangeLength(100.0f);  // clamped to the capacity
  EXPECT_EQ(r.actor->ActiveParticleCount(), r.actor->blueprint()->capacity);
  r.cursor->ChangeLength(-1.0f);
  EXPECT_EQ(r.actor->ActiveParticleCount(), 2);
  EXPECT_GT(r.cursor->RestLength(), 0.0f);
}

TEST(RopeAttachmentTest, KeepsTheOffsetFromTheMomentOfAttachment) {
  Board b;
  auto& r = b.Add({HeadPos(0, 1), FloorParticle(0.0f)});
  // The end object sits 0.35 in front of the first particle: moving it carries the particle
  // along at that offset, interpolated over the step.
  r.endObj->transform().SetPosition(r.endObj->transform().Position() + glm::vec3(0.5f, 0.6f, -1.0f));
  b.Step();
  glm::vec3 p0 = r.actor->ParticlePosition(0);
  EXPECT_LT(glm::length(p0 - (r.endObj->transform().Position() + glm::vec3(0, 0, 0.35f))), 1e-4f);
  // Dynamic: the particle keeps its mass and is pulled after the target instead of riding it.
  r.end->SetAttachmentType(ParticleAttachment::AttachmentType::Dynamic);
  r.endObj->transform().SetPosition(r.endObj->transform().Position() + glm::vec3(0.3f, 0, 0));
  b.Step();
  glm::vec3 goal = r.endObj->transform().Position() + glm::vec3(0, 0, 0.35f);
  float lag = glm::length(r.actor->ParticlePosition(0) - goal);
  EXPECT_GT(lag, 1e-3f);
  b.Step(60);
  EXPECT_LT(glm::length(r.actor->ParticlePosition(0) - goal), std::min(lag, 0.05f));
  r.end->ClearTarget();
  b.Step(30);
  EXPECT_LT(r.actor->ParticlePosition(0).y, goal.y - 0.1f) << "a released end falls";
}

// ---------------------------------------------------------------------------------------------
// Never passing through: an end lifted (0, 0.6, -1), carried across the other rope at 0.2 s per
// unit and put down; then released and reeled in at 7.5 units/s across the other rope.

struct Mover {
  glm::vec3 from, to;
  float duration;
};

TEST(RopeNoPassThroughTest, DragAcrossAndReelInAcrossManySeeds) {
  // At length 2.6 the crossing hangs in the air; at the game's length 4 most of it lies on the
  // floor, where only the distance tells.
  for (float length : {2.6f, 4.0f})
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("length " + std::to_string(length) + ", seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-0.08f, 0.08f);
    Board b;
    auto& a = b.Add({HeadPos(0, 2), FloorParticle(-0.4f + jitter(rng))});
    auto& o = b.Add({HeadPos(1, 2), FloorParticle(0.4f + jitter(rng))});
    float radiusSum = a.actor->Radius() + o.actor->Radius();
    float worst = 1.0f;
    int flips = 0;
    std::vector<glm::vec3> pa, po;
    std::vector<Crossing> last;
    auto check = [&] {
      a.actor->CopyPositions(pa);
      o.actor->CopyPositions(po);
      worst = std::min(worst, MinDistance(b, 0, 1));
      std::vector<Crossing> now = CrossingsOf(pa, po, 0.3f);
      flips += Flips(last, now);
      last = std::move(now);
    };
    for (int s = 1; s <= 60; ++s) {
      for (auto& r : b.ropes) r.cursor->ChangeLength(glm::mix(2.0f, length, s / 60.0f));
      b.Step();
    }
    b.Step(60);
    ASSERT_FALSE(std::isnan(a.actor->ParticlePosition(0).x));

    glm::vec3 rest = a.endObj->transform().Position();
    glm::vec3 lifted = rest + glm::vec3(0, 0.6f, -1.0f);
    float targetX = 1.2f + jitter(rng);
    glm::vec3 over(targetX, lifted.y, lifted.z);
    glm::vec3 down(targetX, rest.y, rest.z);
    for (const Mover& m : {Mover{rest, lifted, 0.2f}, Mover{lifted, over, 0.2f * (targetX - lifted.x)},
                           Mover{over, down, 0.2f}}) {
      int steps = std::max(1, static_cast<int>(std::round(m.duration / kDt)));
      for (int s = 1; s <= steps; ++s) {
        a.endObj->transform().SetPosition(glm::mix(m.from, m.to, static_cast<float>(s) / steps));
        b.Step();
        check();
      }
    }
    for (int s = 0; s < 60; ++s) {
      b.Step();
      check();
    }
    EXPECT_EQ(flips, 0) << "the dragged rope passed through the other one";
    EXPECT_GT(worst, -0.5f * radiusSum) << "the dragged rope cut into the other one";
    a.actor->CopyPositions(pa);
    o.actor->CopyPositions(po);
    if (length < 3.0f) {
      bool aInFront = false;
      for (const Crossing& c : CrossingsOf(pa, po, 0.15f)) aInFront |= c.aInFront;
      EXPECT_TRUE(aInFront) << "carried in front, the rope must cross the other one in front";
    }

    // Release the floor end and reel in, as the game removes a rope.
    a.end->ClearTarget();
    a.end->ClearParticleGroup();
    worst = 1.0f;
    int frames = 0;
    while (a.cursor->RestLength() >= 1.0f && frames < 200) {
      a.cursor->ChangeLength(a.cursor->RestLength() - 7.5f * kDt);
      b.Step();
      check();
      ++frames;
    }
    EXPECT_LT(frames, 30);
    b.Step(30);
    check();
    EXPECT_EQ(flips, 0) << "the reeled rope passed through the other one";
    EXPECT_GT(worst, -0.5f * radiusSum) << "the reeled rope cut into the other one";
  }
}

TEST(RopeNoPassThroughTest, ATautWoundPairStaysWound) {
  // Rope a is wound once round rope o: it passes in front of o high up and behind it lower
  // down, so flat the two cross nothing. Then both are pulled shorter than the distance between
  // their pins, as the deep board pulls its ropes: the chains drag the ropes into one another
  // much harder than one contact pass pushes them apart, and a rope that slips through once is
  // unwound for good.
  for (float taut : {1.0f, 0.9f, 0.8f}) {
    SCOPED_TRACE("length " + std::to_string(taut) + " x the pin distance");
    Board b;
    auto& a = b.Add({HeadPos(0, 2), {0.8f, 1.5f, -2.7f}, {0.8f, 1.0f, -1.8f}, {-0.7f, 0.6f, -1.8f}, FloorParticle(-0.4f)});
    auto& o = b.Add({HeadPos(1, 2), FloorParticle(0.4f)});
    const float radiusSum = a.actor->Radius() + o.actor->Radius();
    std::vector<float> from, to;
    for (auto* r : {&a, &o}) {
      from.push_back(r->cursor->RestLength());
      to.push_back(taut * glm::distance(r->actor->ParticlePosition(0),
                                        r->actor->ParticlePosition(r->actor->ActiveParticleCount() - 1)));
    }
    std::vector<glm::vec3> pa, po;
    std::vector<Crossing> last;
    int flips = 0;
    float worst = 1.0f;
    for (int s = 1; s <= 180; ++s) {
      // Pulled in over one second, as the game tweens its lengths.
      const float f = std::min(static_cast<float>(s) / 60.0f, 1.0f);
      a.cursor->ChangeLength(glm::mix(from[0], to[0], f));
      o.cursor->ChangeLength(glm::mix(from[1], to[1], f));
      b.Step();
      a.actor->CopyPositions(pa);
      o.actor->CopyPositions(po);
      std::vector<Crossing> now = CrossingsOf(pa, po, 0.1f);
      flips += Flips(last, now);
      last = std::move(now);
      worst = std::min(worst, MinDistance(b, 0, 1));
    }
    EXPECT_EQ(flips, 0) << "the ropes passed through each other";
    EXPECT_GT(worst, -0.5f * radiusSum) << "the ropes cut into each other";
    int front = 0, behind = 0;
    for (const Crossing& c : last) (c.aInFront ? front : behind) += 1;
    EXPECT_GE(front, 1) << "no longer wound";
    EXPECT_GE(behind, 1) << "no longer wound";
    EXPECT_LT(MinDistance(b, 0, 1), 0.01f) << "a wound pair must touch at its contact test";
  }
}

// ---------------------------------------------------------------------------------------------

TEST(RopeMeshBuilderTest, BuildsAClosedTubeAndReusesItsBuffers) {
  Board b;
  auto& r = b.Add({HeadPos(0, 1), FloorParticle(0.0f)});
  auto* mb = r.obj->AddComponent<RopeMeshBuilder>();
  mb->thicknessScale = 1.5f;
  ASSERT_NE(mb->Renderer(), nullptr);
  EXPECT_EQ(r.obj->GetComponent<MeshRenderer>(), mb->Renderer());
  b.Step();
  mb->Rebuild();
  Mesh& mesh = *mb->Renderer()->mesh;
  ASSERT_FALSE(mesh.indices.empty());
  // Every vertex lies on the tube: at the drawn radius from the particle chain.
  const float radius = r.actor->blueprint()->radius * 1.5f;
  std::vector<glm::vec3> pts;
  r.actor->CopyPositions(pts);
  float worst = 0.0f;
  for (const Vertex& v : mesh.vertices) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      glm::vec3 d = pts[i + 1] - pts[i];
      float t = std::clamp(glm::dot(v.position - pts[i], d) / glm::dot(d, d), 0.0f, 1.0f);
      best = std::min(best, glm::length(v.position - (pts[i] + d * t)));
    }
    worst = std::max(worst, std::abs(best - radius));
    ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
  }
  EXPECT_LT(worst, 0.25f * radius);
  const Vertex* data = mesh.vertices.data();
  std::uint64_t rev = mesh.revision;
  for (int i = 0; i < 5; ++i) {
    r.cursor->ChangeLength(r.cursor->RestLength() + 0.3f);  // growing is steady play too
    b.Step();
    mb->Rebuild();
  }
  EXPECT_EQ(mesh.vertices.data(), data) << "reallocated in a steady frame";
  EXPECT_GT(mesh.revision, rev);
  // A rope that has not moved keeps its mesh and revision (an idle window draws nothing); one
  // particle moved by more than the stillness bound gets a new one.
  rev = mesh.revision;
  mb->Rebuild();
  EXPECT_EQ(mesh.revision, rev);
  const int mid = r.actor->SolverIndex(r.actor->ActiveParticleCount() / 2);
  b.solver->World().SetPosition(mid, b.solver->World().Position(mid) + glm::vec3(0.0f, 0.0f, radius * 0.2f));
  mb->Rebuild();
  EXPECT_GT(mesh.revision, rev);
  for (std::uint32_t idx : mesh.indices) ASSERT_LT(idx, mesh.vertices.size());
  mb->SetEnabled(false);
  EXPECT_FALSE(mb->Renderer()->Enabled());
  mb->SetEnabled(true);
  EXPECT_TRUE(mb->Renderer()->Enabled());
  r.actor->ClearBlueprint();
  mb->Rebuild();
  EXPECT_TRUE(mesh.indices.empty());
}

TEST(RopeComponentsTest, LoadFromSceneFileWithValidatedFields) {
  RegisterRopeComponents();
  Scene scene;
  LoadSceneText(scene, R"({"objects": [
    {"name": "Bar", "position": [0, 2.1, -2.23], "components": [{"type": "BoxCollider", "size": [3, 0.1, 0.1]}]},
    {"name": "UluSolver", "components": [{"type": "RopeSolver", "substeps": 8, "colliders": ["Bar"]}],
     "children": [{"name": "Rope1", "components": [
        {"type": "RopeActor", "phase": 3},
        {"type": "RopeCursor"},
        {"type": "ParticleAttachment", "attachment": "dynamic"},
        {"type": "RopeMeshBuilder", "thicknessScale": 1.3}]}]}]})",
                "board.json");
  auto* solver = scene.Find("UluSolver")->GetComponent<RopeSolver>();
  ASSERT_NE(solver, nullptr);
  EXPECT_EQ(solver->World().Settings().substeps, 8);
  ASSERT_EQ(solver->colliders.size(), 1u);
  GameObject* rope = scene.Find("UluSolver/Rope1");
  EXPECT_EQ(rope->GetComponent<RopeActor>()->particlePhase, 3);
  EXPECT_EQ(rope->GetComponent<ParticleAttachment>()->attachmentType(), ParticleAttachment::AttachmentType::Dynamic);
  EXPECT_FLOAT_EQ(rope->GetComponent<RopeMeshBuilder>()->thicknessScale, 1.3f);
  EXPECT_NE(rope->GetComponent<MeshRenderer>(), nullptr);
  // The solver may go before its ropes without leaving them dangling.
  scene.Destroy(solver->gameObject());
  scene.EndFrame();

  Scene bad;
  try {
    LoadSceneText(bad, R"({"objects": [{"name": "UluSolver", "components": [{"type": "RopeSolver", "substeps": 0}]}]})",
                  "bad.json");
    ADD_FAILURE() << "accepted substeps 0";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("\"substeps\""), std::string::npos) << e.what();
  }
}
