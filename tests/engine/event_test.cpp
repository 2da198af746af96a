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

TEST(EventTest, HandlersRunInOrderAndEachConnectionEndsExactlyItsOwnCopy) {
  std::vector<std::string> log;
  plat::Event<int> ev;
  Listener a{&log, "a"}, b{&log, "b"};
  plat::Connection firstA = ev.Connect(&a, &Listener::On);
  plat::Connection onlyB = ev.Connect(&b, &Listener::On);
  plat::Connection secondA = ev.Connect(&a, &Listener::On);  // twice: runs twice
  EXPECT_EQ(ev.Count(), 3u);
  ev.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
  firstA.Disconnect();  // the earlier copy goes, the later one keeps its place after b
  log.clear();
  ev.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b2", "a2"}));
  secondA = ev.Connect(&a, &Listener::On);  // replacing a connection ends the one it held
  log.clear();
  ev.Invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"b3", "a3"}));
  secondA.Disconnect();
  log.clear();
  ev.Invoke(4);
  EXPECT_EQ(log, (std::vector<std::string>{"b4"}));
  EXPECT_EQ(ev.Count(), 1u);
}

TEST(EventTest, ChangesDuringARaiseTakeEffectAtTheNextRaise) {
  std::vector<std::string> log;
  plat::Event<> ev;
  plat::Connection second, third;
  // The first handler ends the second and adds a third: the second still runs this time (it
  // was subscribed when the raise began), the third does not.
  plat::Connection first = ev.Connect([&] {
    log.push_back("first");
    second.Disconnect();
    third = ev.Connect([&] { log.push_back("third"); });
  });
  second = ev.Connect([&] { log.push_back("second"); });
  ev.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  log.clear();
  first.Disconnect();
  ev.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"third"}));
}

TEST(EventTest, AHandlerMayRaiseItsOwnEventAndEndItself) {
  plat::Event<int> ev;
  std::vector<int> seen;
  plat::Connection self;
  self = ev.Connect([&](int depth) {
    seen.push_back(depth);
    if (depth < 3) ev.Invoke(depth + 1);  // re-entry
    if (depth == 1) self.Disconnect();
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
