// A handler that throws stops itself, not the game: tween actions and host answers (UI clicks
// and component hooks use the same guard).
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/engine/fatal.h"
#include "platform/engine/log.h"
#include "platform/host/host_bridge.h"
#include "platform/host/host_receiver.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"

using namespace plat;

// Two kinds of exception part ways here: an ordinary one is logged and costs only its own tween,
// while a DataError passes out through Update to the caller.
TEST(Guard, AThrowingTweenActionEndsOnlyItsTween) {
  Engine engine;
  Scene scene;
  TweenManager tweens;
  ScopedLogCapture log;
  bool otherDone = false;
  auto bad = tweens.Value(0, 1, 0.1f, [](float) {});
  bad->OnComplete([] { throw std::runtime_error("no such window"); });
  tweens.Value(0, 1, 0.2f, [](float) {})->OnComplete([&] { otherDone = true; });
  // Twenty steps of 1/60 s make about 0.33 s. The throwing tween ends at 0.1 s, while the other
  // still has to run on to 0.2 s, so its completion proves the manager kept going.
  for (int i = 0; i < 20; ++i) tweens.Update(1 / 60.0f, 1 / 60.0f);
  EXPECT_TRUE(otherDone);
  EXPECT_FALSE(bad->IsPlaying());
  EXPECT_TRUE(log.Contains("exception in a tween action: no such window")) << log.Text();

  tweens.Value(0, 1, 0.05f, [](float) {})->OnComplete([] { throw DataError("x.json: bad"); });
  bool threw = false;
  // The tween lasts 0.05 s, about three steps, so ten leave ample room; the loop ends at the first
  // throw.
  for (int i = 0; i < 10 && !threw; ++i) {
    try {
      tweens.Update(1 / 60.0f, 1 / 60.0f);
    } catch (const DataError&) {
      threw = true;
    }
  }
  EXPECT_TRUE(threw) << "bad data must still stop the game";
}

namespace {
struct Receiver : HostReceiver {
  int calls = 0;
  Result ReceiveHostMessage(const std::string& method, const std::optional<std::string>&) override {
    // Counted before the throw, so a failing call still shows in the total.
    ++calls;
    if (method == "AdCloseCallback") throw std::runtime_error("handler failed");
    return Result::Handled;
  }
};
}  // namespace

TEST(Guard, AThrowingHostAnswerHandlerLetsTheNextAnswersThrough) {
  Engine engine;
  Scene scene;
  auto* r = scene.CreateObject("AndroidHelper").AddComponent<Receiver>();
  HostBridge bridge(HostBridgeDef{"sim"});
  ScopedLogCapture log;
  bridge.Receive(R"({"method":"AdCloseCallback"})");
  bridge.Receive(R"({"method":"AdCompleteCallback"})");
  // Both messages waited until now, and the one whose handler throws still counts as delivered.
  EXPECT_EQ(bridge.DeliverPending(), 2);
  EXPECT_EQ(r->calls, 2);
  EXPECT_TRUE(log.Contains("handler failed")) << log.Text();
}
