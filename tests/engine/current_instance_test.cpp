// The current-instance stack every service uses (engine, scene, input, UI root, ...).
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/current_instance.h"
#include "platform/engine/engine.h"

namespace {

struct Service {
  int id;
  explicit Service(int i) : id(i) {}
  plat::CurrentInstance<Service> current{this};
};

int CurrentId() {
  Service* s = plat::CurrentInstance<Service>::Get();
  return s ? s->id : 0;
}

TEST(CurrentInstanceTest, TheNewestLiveInstanceIsCurrentAndTheOneBeforeItReturns) {
  EXPECT_EQ(CurrentId(), 0);
  {
    Service a(1);
    EXPECT_EQ(CurrentId(), 1);
    {
      Service b(2);
      Service c(3);
      EXPECT_EQ(CurrentId(), 3);
    }
    EXPECT_EQ(CurrentId(), 1);
  }
  EXPECT_EQ(CurrentId(), 0);
}

TEST(CurrentInstanceTest, EndingAnOlderInstanceFirstAssertsAndNeverLeavesADanglingCurrent) {
  auto a = std::make_unique<Service>(1);
  auto b = std::make_unique<Service>(2);
  auto c = std::make_unique<Service>(3);
  // Out of order is a bug: a debug build stops here. A release build unlinks the instance, so
  // the ones before and after it still chain up correctly.
  EXPECT_DEBUG_DEATH(b.reset(), "last-in-first-out");
  if (b) GTEST_SKIP() << "debug build: the assertion is the behaviour";
  EXPECT_EQ(CurrentId(), 3);
  c.reset();
  EXPECT_EQ(CurrentId(), 1);  // not the destroyed 2
  a.reset();
  EXPECT_EQ(CurrentId(), 0);
}

TEST(CurrentInstanceTest, EachServiceTypeHasItsOwnStack) {
  Service s(7);
  EXPECT_FALSE(plat::Engine::HasCurrent());
  {
    plat::Engine e;
    EXPECT_TRUE(plat::Engine::HasCurrent());
    EXPECT_EQ(&plat::Engine::Current(), &e);
    EXPECT_EQ(CurrentId(), 7);
  }
  EXPECT_FALSE(plat::Engine::HasCurrent());
}

}  // namespace
