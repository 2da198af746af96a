// The solver component: its collision event and what it lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rope/rope.h"
#include "tests/rope/rope_board.h"

using namespace plat;
using namespace ropetest;

namespace {

// The game's contact test: does rope `k` have a contact closer than 0.01 as the first particle?
bool TouchesAnother(RopeBoard& b, int k) {
  bool touching = false;
  int raised = 0;
  Connection testing = b.solver->OnParticleCollision.Connect([&](const std::vector<Contact>& contacts) {
    ++raised;
    for (const Contact& c : contacts) {
      RopeActor* a = b.solver->ParticleToActor(c.particleA);
      if (c.distance < 0.01f && a && a->gameObject().Name() == b.ropes[k].obj->Name()) touching = true;
    }
  });
  b.Step();
  testing.Disconnect();
  EXPECT_EQ(raised, 1);
  return touching;
}

}  // namespace

TEST(RopeSolverTest, EventRaisedOncePerStepOnlyWhileSubscribed) {
  struct Listener {
    int calls = 0;
    std::vector<Contact> last;
    void OnContacts(const std::vector<Contact>& c) {
      ++calls;
      last = c;
    }
  } listener;
  RopeBoard b;
  // Two ropes crossing in a full twist, so there are contacts to list.
  b.Add({HeadPos(0, 2), {0.0f, 1.2f, -2.30f}, FloorParticle(0.4f)});
  b.Add({HeadPos(1, 2), {0.0f, 1.2f, -2.18f}, FloorParticle(-0.4f)});
  b.Step(30);
  EXPECT_TRUE(b.solver->World().Contacts().empty()) << "gathered without listeners";
  Connection listening = b.solver->OnParticleCollision.Connect(&listener, &Listener::OnContacts);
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
  listening.Disconnect();
  b.Step(3);
  EXPECT_EQ(listener.calls, 3);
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
    RopeBoard b;
    b.Add(ca);
    b.Add(cb);
    b.Step(240);
    EXPECT_TRUE(TouchesAnother(b, 0));
    EXPECT_TRUE(TouchesAnother(b, 1));
    EXPECT_GT(MinDistance(b, 0, 1), -0.03f);
  }
  {
    RopeBoard b;
    b.Add({HeadPos(0, 2), FloorParticle(-0.4f)});
    b.Add({HeadPos(1, 2), FloorParticle(0.4f)});
    b.Step(240);
    EXPECT_FALSE(TouchesAnother(b, 0));
    EXPECT_FALSE(TouchesAnother(b, 1));
  }
}
