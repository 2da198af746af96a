// plat::Event, the multicast event every module raises: order, duplicates, changes during a
// raise (re-entry, removal, addition), and connections that end themselves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/event.h"

namespace {

struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void On(int v) { log->push_back(name + std::to_string(v)); }
};

TEST(EventTest, HandlersRunInOrderAndDuplicatesRunOnceEachAndLeaveOneAtATime) {
  std::vector<std::string> log;
  plat::Event<int> ev;
  Listener a{&log, "a"}, b{&log, "b"};
  ev.Add(&a, &Listener::On);
  ev.Add(&b, &Listener::On);
  ev.Add(&a, &Listener::On);  // twice: runs twice
  EXPECT_EQ(ev.Count(&a, &Listener::On), 2u);
  ev.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
  ev.Remove(&a, &Listener::On);  // the later copy goes
  log.clear();
  ev.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2"}));
  ev.Remove(&a, &Listener::On);
  ev.Remove(&a, &Listener::On);  // nothing left to remove: no effect
  log.clear();
  ev.Invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"b3"}));
  EXPECT_EQ(ev.Count(), 1u);
}

TEST(EventTest, ChangesDuringARaiseTakeEffectAtTheNextRaise) {
  std::vector<std::string> log;
  plat::Event<> ev;
  plat::HandlerKey first = plat::HandlerKey::Slot(&log, 1), second = plat::HandlerKey::Slot(&log, 2);
  // The first handler removes the second and adds a third: the second still runs this time (it
  // was subscribed when the raise began), the third does not.
  ev.AddKeyed(first, [&] {
    log.push_back("first");
    ev.RemoveKeyed(second);
    ev.AddKeyed(plat::HandlerKey::Slot(&log, 3), [&] { log.push_back("third"); });
  });
  ev.AddKeyed(second, [&] { log.push_back("second"); });
  ev.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  log.clear();
  ev.RemoveKeyed(first);
  ev.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"third"}));
}

TEST(EventTest, AHandlerMayRaiseItsOwnEventAndRemoveItself) {
  plat::Event<int> ev;
  std::vector<int> seen;
  plat::HandlerKey self = plat::HandlerKey::Slot(&seen, 1);
  ev.AddKeyed(self, [&](int depth) {
    seen.push_back(depth);
    if (depth < 3) ev.Invoke(depth + 1);  // re-entry
    if (depth == 1) ev.RemoveKeyed(self);
  });
  plat::Connection tail = ev.Connect([&](int depth) { seen.push_back(100 + depth); });
  ev.Invoke(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 103, 102, 101}));
  seen.clear();
  ev.Invoke(1);
  EXPECT_EQ(seen, (std::vector<int>{101}));
}

TEST(EventTest, AConnectionEndsItselfAndMayOutliveItsEvent) {
  int calls = 0;
  auto ev = std::make_unique<plat::Event<>>();
  {
    plat::Connection c = ev->Connect([&] { ++calls; });
    EXPECT_TRUE(c.Connected());
    ev->Invoke();
    plat::Connection moved = std::move(c);
    EXPECT_FALSE(c.Connected());
    ev->Invoke();
  }
  ev->Invoke();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(ev->HasSubscribers());

  plat::Connection late = ev->Connect([&] { ++calls; });
  plat::Connection again = ev->Connect([&] { ++calls; });
  again.Disconnect();
  again.Disconnect();  // twice is fine
  ev.reset();          // the event goes first
  EXPECT_FALSE(late.Connected());
  late.Disconnect();   // and the connection still ends quietly
}

TEST(EventTest, AHandlerMayDestroyTheEventItIsRaisedFrom) {
  auto ev = std::make_unique<plat::Event<>>();
  int after = 0;
  plat::Connection first = ev->Connect([&] { ev.reset(); });
  plat::Connection second = ev->Connect([&] { ++after; });
  ev->Invoke();
  EXPECT_EQ(ev, nullptr);
  EXPECT_EQ(after, 1);  // the raise under way finished
}

}  // namespace
