// The host bridge: delivery to receivers between frames, bad answers, and the pipe backend as the
// game uses it, against the test host and against hosts that misbehave.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/host/host_bridge.h"
#include "platform/host/host_receiver.h"
#include "platform/host/pipe_backend.h"
#include "platform/scene/scene.h"
#include "pump.h"

using namespace plat;
using hosttest::PumpUntil;
using hosttest::ReadAll;
using hosttest::TempPath;

namespace {

// Drives HostBridge from both ends: canned answers on a silent backend, and real shell processes
// behind "pipe:" hosts. The fixture keeps a scene with a Probe that records what it handles, so a
// test queues or provokes answers, pumps the bridge, then compares the record and the captured
// log. Answers wait in the bridge until DeliverPending(), so tests with a process pump until a
// condition holds before they assert. The later tests use hosts that write junk, flood, exit, stop
// reading or fail to start.
struct Probe : HostReceiver {
  std::vector<std::pair<std::string, std::string>> got;  // method, arg ("-" for none)
  Result ReceiveHostMessage(const std::string& method, const std::optional<std::string>& arg) override {
    // Both refusals return before anything is recorded, so got holds handled messages only and a
    // bad answer leaves it empty.
    if (method == "Unknown") return Result::UnknownMethod;
    if (method == "NeedsText" && !arg) return Result::MissingArgument;
    got.emplace_back(method, arg.value_or("-"));
    return Result::Handled;
  }
};

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  // Searching on from one character after each hit counts overlapping matches too: "aa" occurs
  // twice in "aaa".
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class BridgeTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene scene;
  // Members initialise in declaration order, so scene must stay above probe, whose initializer
  // creates an object in it.
  Probe* probe = scene.CreateObject("Probe").AddComponent<Probe>();
};

}  // namespace

TEST_F(BridgeTest, DeliversQueuedAnswersToTheNamedReceiverBetweenFrames) {
  HostBridge bridge(std::make_unique<SilentHostBackend>(PlatformId::Android), "Probe");
  // With no "object" in the answer, it goes to the default receiver named in the constructor, here
  // "Probe".
  bridge.Receive(R"({"method":"AdCompleteCallback"})");
  // The trailing "\r" is what a host with CRLF line ends would leave; the line must still parse
  // and the argument stay "x".
  bridge.Receive(R"({"object":"Probe","method":"IntAdExtraParamsCallback","arg":"x"})" "\r");
  EXPECT_TRUE(probe->got.empty()) << "answers wait for DeliverPending";
  EXPECT_EQ(bridge.DeliverPending(), 2);
  EXPECT_EQ(probe->got, (std::vector<std::pair<std::string, std::string>>{{"AdCompleteCallback", "-"},
                                                                         {"IntAdExtraParamsCallback", "x"}}));
}

TEST_F(BridgeTest, AnswersQueuedByAHandlerWaitForTheNextFrame) {
  HostBridge bridge(std::make_unique<SilentHostBackend>(PlatformId::Android), "Probe");
  struct Chain : HostReceiver {
    HostBridge* bridge;
    int runs = 0;
    Result ReceiveHostMessage(const std::string&, const std::optional<std::string>&) override {
      // Only the first run posts. If DeliverPending() also drained messages added during its own
      // pass, the first call would return 2 and runs would already be 2.
      if (++runs == 1) bridge->Post({"Chain", "Again", std::nullopt});
      return Result::Handled;
    }
  };
  auto* chain = scene.CreateObject("Chain").AddComponent<Chain>();
  // The pointer has no initial value, so it must be set before the first delivery runs the
  // handler.
  chain->bridge = &bridge;
  bridge.Post({"Chain", "First", std::nullopt});
  EXPECT_EQ(bridge.DeliverPending(), 1);
  EXPECT_EQ(chain->runs, 1);
  EXPECT_EQ(bridge.DeliverPending(), 1);
  EXPECT_EQ(chain->runs, 2);
}

TEST_F(BridgeTest, BadAnswersCostOneLogLineEachAndReachNobody) {
  HostBridge bridge(std::make_unique<SilentHostBackend>(PlatformId::Android), "Probe");
  scene.CreateObject("Plain");
  ScopedLogCapture log;
  // Seven different failures: unparsable text, JSON that is not an object, a method the receiver
  // refuses, an object that does not exist, an object with no receiver, a missing arg, and an arg
  // that is not a text.
  const char* lines[] = {
      "{{{", R"("just a text")", R"({"method":"Unknown"})", R"({"object":"Nobody","method":"AdCompleteCallback"})",
      R"({"object":"Plain","method":"AdCompleteCallback"})", R"({"method":"NeedsText"})",
      R"({"method":"NeedsText","arg":false})",
  };
  for (const char* l : lines) bridge.Receive(l);
  bridge.DeliverPending();
  EXPECT_TRUE(probe->got.empty());
  EXPECT_EQ(Occurrences(log.Text(), "\n"), static_cast<int>(std::size(lines))) << log.Text();
  EXPECT_TRUE(log.Contains("host: no scene object \"Nobody\" to receive AdCompleteCallback"));
  EXPECT_TRUE(log.Contains("host: \"Plain\" has no receiver for AdCompleteCallback"));
  EXPECT_TRUE(log.Contains("host: Probe has no method \"Unknown\""));
  EXPECT_TRUE(log.Contains("host: NeedsText needs a text \"arg\"; answer ignored"));
}

TEST_F(BridgeTest, OnCallSeesEveryCallOnEveryBackend) {
  for (const char* host : {"sim", "ios"}) {
    HostBridge bridge(HostBridgeDef{host});
    std::vector<std::string> seen;
    Connection seeing = bridge.OnCall.Connect([&](const std::string& m, const HostArgs& a) {
      seen.push_back(EncodeHostCall(m, a));
    });
    bridge.Call("StartShock", {HostArg::LongArray({0, 80}), HostArg::Int(-1)});
    EXPECT_EQ(seen, std::vector<std::string>{R"({"call":"StartShock","args":[{"l":[0,80]},{"i":-1}]})"});
    EXPECT_EQ(bridge.DeliverPending(), 0) << host << " never answers";
  }
}

TEST_F(BridgeTest, PipeHostAnswersByItsRulesAndLogsTheCalls) {
  std::string log = TempPath("calls.log");
  // A file left under the same name could add old lines and break the exact comparison below.
  std::remove(log.c_str());
  // Each quoted argument after the log path is one rule for the test host: a call's name, then how
  // to answer it. The inner double quotes keep the blank in "3, 5" as part of the argument.
  HostBridge bridge(HostBridgeDef{std::string("pipe:'") + TESTHOST_PATH + "' --log '" + log +
                                      "' 'showRwAd AdCompleteCallback object=Probe twice'"
                                      " 'GetExtraParams IntAdExtraParamsCallback object=Probe arg=\"3, 5\" after-calls=2'"
                                      " 'showIntAd never' 'sync Done object=Probe'"});
  bridge.Call("showRwAd", {HostArg::Text("fh_video")});
  bridge.Call("GetExtraParams", {HostArg::Text("level_win")});
  bridge.Call("GetExtraParams", {});
  bridge.Call("showIntAd", {HostArg::Text("level_win")});
  bridge.Call("sync");
  // Done answers the last call, so waiting for it lets the earlier answers arrive and the log fill
  // with all five calls.
  ASSERT_TRUE(PumpUntil(bridge, [&] { return !probe->got.empty() && probe->got.back().first == "Done"; }));
  // "twice" gives two entries for a single showRwAd, after-calls=2 gives one entry for two
  // GetExtraParams calls, and showIntAd leaves no entry although the log below does show it.
  EXPECT_EQ(probe->got, (std::vector<std::pair<std::string, std::string>>{{"AdCompleteCallback", "-"},
                                                                         {"AdCompleteCallback", "-"},
                                                                         {"IntAdExtraParamsCallback", "3, 5"},
                                                                         {"Done", "-"}}));
  EXPECT_EQ(ReadAll(log),
            "{\"call\":\"showRwAd\",\"args\":[{\"s\":\"fh_video\"}]}\n"
            "{\"call\":\"GetExtraParams\",\"args\":[{\"s\":\"level_win\"}]}\n"
            "{\"call\":\"GetExtraParams\",\"args\":[]}\n"
            "{\"call\":\"showIntAd\",\"args\":[{\"s\":\"level_win\"}]}\n"
            "{\"call\":\"sync\",\"args\":[]}\n");
  std::remove(log.c_str());
}

TEST_F(BridgeTest, PipeHostLateAnswerArrivesInALaterFrame) {
  HostBridge bridge(HostBridgeDef{std::string("pipe:'") + TESTHOST_PATH + "' 'showRwAd AdCloseCallback object=Probe after-ms=30'"});
  bridge.Call("showRwAd", {HostArg::Text("gold_video")});
  EXPECT_EQ(bridge.DeliverPending(), 0) << "the call does not wait for its answer";
  ASSERT_TRUE(PumpUntil(bridge, [&] { return probe->got.size() == 1; }));
  EXPECT_EQ(probe->got[0].first, "AdCloseCallback");
}

TEST_F(BridgeTest, GarbageFromAPipeHostIsLoggedLineByLine) {
  ScopedLogCapture log;
  // A host that writes junk, an over-long line, a good answer, then a last answer with no newline
  // and exits.
  std::string longLine(PipeHostBackend::kMaxLine + 10, 'x');
  // The doubled backslashes reach the shell's printf as \n, and the single quotes keep the JSON's
  // double quotes intact. The run of x is ten characters over kMaxLine, and dropping it must not
  // swallow the good line that follows.
  HostBridge bridge(HostBridgeDef{"pipe:printf 'junk\\n\\n[]\\n" + longLine +
                                      "\\n{\"object\":\"Probe\",\"method\":\"A\"}\\n{\"object\":\"Probe\",\"method\":\"B\"}'"});
  ASSERT_TRUE(PumpUntil(bridge, [&] { return probe->got.size() == 2; }));
  EXPECT_EQ(probe->got[0].first, "A");
  EXPECT_EQ(probe->got[1].first, "B");
  EXPECT_TRUE(log.Contains("host: not JSON: junk\n"));
  EXPECT_TRUE(log.Contains("host: not a JSON object: []\n"));
  EXPECT_EQ(Occurrences(log.Text(), "was dropped"), 1);
}

TEST_F(BridgeTest, AHostThatExitsTurnsTheBridgeSilentOnce) {
  ScopedLogCapture log;
  HostBridge bridge(HostBridgeDef{R"(pipe:echo '{"object":"Probe","method":"Last"}'; exit 3)"});
  ASSERT_TRUE(PumpUntil(bridge, [&] { return log.Contains("silent"); }));
  // Pumping stopped as soon as the silence was logged, so Last must have been delivered by then;
  // no later DeliverPending() brings it in.
  EXPECT_EQ(probe->got.size(), 1u) << "what it said before leaving still counts";
  // Writing into the closed pipe must neither kill the game (SIGPIPE) nor log again.
  for (int i = 0; i < 100; ++i) bridge.Call("umengOnEvent", {HostArg::Text("level_win")});
  bridge.DeliverPending();
  EXPECT_EQ(Occurrences(log.Text(), "silent"), 1) << log.Text();
}

TEST_F(BridgeTest, AFloodingHostCannotHoldAFrameNorFillTheLog) {
  ScopedLogCapture log;
  {
    // exec replaces the shell with yes, so no shell is left between the bridge and the flood.
    HostBridge bridge(HostBridgeDef{"pipe:exec yes junk"});
    ASSERT_TRUE(bridge.WaitForAnswer(5000));
    // The exact count of 20 below holds only while all 200 rounds fall within one limit window, so
    // adding rounds or longer waits can break it.
    for (int frame = 0; frame < 200; ++frame) {
      bridge.DeliverPending();
      bridge.WaitForAnswer(5);
    }
    EXPECT_EQ(Occurrences(log.Text(), "host: not JSON: junk\n"), 20) << "the limit per window";
  }
  // The bridge is gone: what it held back is counted, in one line.
  EXPECT_EQ(Occurrences(log.Text(), "more lines like these were not logged"), 1) << log.Text();
}

TEST_F(BridgeTest, AFloodOfAnswersIsTakenAFewPerFrame) {
  HostBridge bridge(HostBridgeDef{R"(pipe:exec yes '{"object":"Probe","method":"A"}')"});
  ASSERT_TRUE(bridge.WaitForAnswer(5000));
  for (int frame = 0; frame < 20; ++frame) {
    // Each line from this host is one valid answer and one record, so the growth of got measures
    // how many lines a single frame took.
    std::size_t before = probe->got.size();
    bridge.DeliverPending();
    EXPECT_LE(probe->got.size() - before, PipeHostBackend::kMaxLinesPerPoll);
    bridge.WaitForAnswer(5);
  }
  EXPECT_GT(probe->got.size(), 0u);
}

TEST_F(BridgeTest, TestHostCanLeaveAfterItsCalls) {
  ScopedLogCapture log;
  HostBridge bridge(HostBridgeDef{hosttest::TestHost("--exit-after 1 'showRwAd AdCompleteCallback object=Probe'")});
  bridge.Call("showRwAd", {HostArg::Text("fh_video")});
  ASSERT_TRUE(PumpUntil(bridge, [&] { return log.Contains("silent"); }));
  // The host has already left after its first call, so this one must go unanswered and the count
  // below stays at one.
  bridge.Call("showRwAd", {HostArg::Text("fh_video")});
  bridge.DeliverPending();
  EXPECT_EQ(probe->got.size(), 1u);
}

TEST_F(BridgeTest, AHostThatStopsReadingNeverStallsAFrame) {
  ScopedLogCapture log;
  HostBridge bridge(HostBridgeDef{"pipe:exec sleep 30"});
  // Eight texts of a quarter of kMaxBacklog make twice the limit (8 / 4 = 2). The surplus leaves
  // room for what the system's pipe buffer absorbs before calls start to pile up on the game's
  // side.
  std::string big(PipeHostBackend::kMaxBacklog / 4, 'a');
  for (int i = 0; i < 8; ++i) bridge.Call("umengOnEvent", {HostArg::Text(big)});  // returns at once
  EXPECT_EQ(Occurrences(log.Text(), "stopped reading"), 1) << log.Text();
  // A call made after the bridge gave up on the host must not log the silence a second time.
  bridge.Call("vibrate");
  EXPECT_EQ(Occurrences(log.Text(), "silent"), 1);
}

TEST_F(BridgeTest, AHostThatCannotStartIsSilent) {
  ScopedLogCapture log;
  // The shell itself starts and then fails to run the program, so the failure shows as a host that
  // exits; the redirect hides the shell's own error message. That is why the test pumps for the
  // notice instead of expecting it right after construction.
  HostBridge bridge(HostBridgeDef{"pipe:/nonexistent/host-program 2>/dev/null"});
  ASSERT_TRUE(PumpUntil(bridge, [&] { return log.Contains("silent"); }));
  bridge.Call("showRwAd", {HostArg::Text("fh_video")});
  EXPECT_EQ(bridge.Platform(), PlatformId::Android) << "still Android: no simulated answers";
}
