/*
 * Drives Singleton through small derived classes: a single creation, racing first calls, a
 * throwing constructor, a reset and an Init that re-enters Instance. Instances and counters are
 * shared across tests, so each test that counts first resets the instance and zeroes both
 * counters.
 */
#include "rules/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_constructed{0};
std::atomic<int> g_inits{0};

class Counted : public Singleton<Counted> {
 public:
  int field = 41;          // a field initialiser Init must see
  int seenByInit = 0;
  Counted() { ++g_constructed; }

 protected:
  void Init() override {
    ++g_inits;
    // Gives 42 only if field already holds 41, so Init has to run after the derived class is
    // constructed, not from the base constructor.
    seenByInit = field + 1;
  }
};

int g_failuresLeft = 0;
class Flaky : public Singleton<Flaky> {
 public:
  Flaky() {
    if (g_failuresLeft > 0) {
      // Counted down before the throw, so a value of 1 fails one construction and lets the next
      // succeed.
      --g_failuresLeft;
      throw std::runtime_error("not yet");
    }
  }
};

class Reentrant : public Singleton<Reentrant> {
 protected:
  void Init() override { Reentrant::Instance(); }
};

class Plain : public Singleton<Plain> {};

}  // namespace

TEST(Singleton, OneInstanceInitialisedOnceAfterItsFields) {
  Counted::ResetInstanceForTests();
  g_constructed = g_inits = 0;
  Counted& a = Counted::Instance();
  Counted& b = Counted::Instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(g_constructed, 1);
  EXPECT_EQ(g_inits, 1);
  EXPECT_EQ(a.seenByInit, 42);
  Plain::Instance();  // the default Init does nothing
}

TEST(Singleton, ThreadsRacingForTheFirstInstanceGetTheSameOne) {
  Counted::ResetInstanceForTests();
  g_constructed = g_inits = 0;
  std::vector<std::thread> threads;
  std::vector<Counted*> seen(8);
  std::atomic<bool> go{false};
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      // Each thread writes its own element and the vector never resizes, so no lock is needed; the
      // joins come before the reads.
      seen[i] = &Counted::Instance();
    });
  go = true;
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(g_constructed, 1);
  EXPECT_EQ(g_inits, 1);
}

TEST(Singleton, AFailedCreationPassesOnAndLeavesNoInstance) {
  Flaky::ResetInstanceForTests();
  g_failuresLeft = 1;
  EXPECT_THROW(Flaky::Instance(), std::runtime_error);
  Flaky& made = Flaky::Instance();  // the lock was released and nothing half-made was kept
  EXPECT_EQ(&made, &Flaky::Instance());
}

// The 7 written to the first instance must not survive: the second starts at 41, and both counters
// reach 2.
TEST(Singleton, ResetGivesAFreshInstance) {
  Counted::ResetInstanceForTests();
  g_constructed = g_inits = 0;
  Counted::Instance().field = 7;
  Counted::ResetInstanceForTests();
  EXPECT_EQ(Counted::Instance().field, 41);
  EXPECT_EQ(g_constructed, 2);
  EXPECT_EQ(g_inits, 2);
}

TEST(Singleton, InitAskingForItsOwnInstanceIsRefused) {
  EXPECT_THROW(Reentrant::Instance(), std::logic_error);
  EXPECT_THROW(Reentrant::Instance(), std::logic_error);  // and the guard was cleared again
}
