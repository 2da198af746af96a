// Rope against rope: a rope dragged across another or reeled in past it never passes through,
// and a taut wound pair stays wound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/rope/rope.h"
#include "tests/rope/rope_board.h"

using namespace plat;
using namespace ropetest;

namespace {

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

struct Mover {
  glm::vec3 from, to;
  float duration;
};

}  // namespace

// Never passing through: an end lifted (0, 0.6, -1), carried across the other rope at 0.2 s per
// unit and put down; then released and reeled in at 7.5 units/s across the other rope.

TEST(RopeNoPassThroughTest, DragAcrossAndReelInAcrossManySeeds) {
  // At length 2.6 the crossing hangs in the air; at the game's length 4 most of it lies on the
  // floor, where only the distance tells.
  for (float length : {2.6f, 4.0f})
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("length " + std::to_string(length) + ", seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-0.08f, 0.08f);
    RopeBoard b;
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
    RopeBoard b;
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
