// AdControl, AndroidControl and AndroidHelper: what goes to the host for each request, what each
// answer runs, and the desktop and iOS behaviour without a host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/host/host_bridge.h"
#include "platform/scene/scene.h"
#include "player/ad_control.h"
#include "player/android_control.h"
#include "player/android_helper.h"
#include "player/my_game_info.h"
#include "pump.h"

using namespace plat;
using hosttest::PumpUntil;

namespace {

// A fresh bridge service for each test, the receiver in the scene, and a record of every call
// the game made and every window it asked for.
class AdBridgeTest : public ::testing::Test {
 protected:
  // Without a bridge argument the fixture builds one over a silent backend for the same platform,
  // so the only answers are those a test posts itself. The pipe host fixtures pass their own
  // bridge instead.
  explicit AdBridgeTest(PlatformId platform, std::unique_ptr<HostBridge> bridge = nullptr)
      : engine(EngineDef{.platform = platform}),
        bridge_(bridge ? std::move(bridge) : std::make_unique<HostBridge>(std::make_unique<SilentHostBackend>(platform))) {
    // The control singletons and the two static flags outlive a test, so each test starts by
    // putting them back. A video left playing by one test would otherwise show up in the next.
    AdControl::ResetInstanceForTests();
    AndroidControl::ResetInstanceForTests();
    MyGameInfo::isVedioing = false;
    AndroidHelper::m_isNoAd = false;
    // The object's name matters as much as its component: answers are addressed to "AndroidHelper"
    // by name, and one addressed elsewhere runs nothing.
    scene.CreateObject("AndroidHelper").AddComponent<AndroidHelper>();
    // Assigned after the reset above, so that the recorder lands on the instance the test will
    // use.
    AndroidControl::Instance().showWind = [this](const std::string& name) { windows.push_back(name); };
    // Calls are kept in their encoded form, which lets a test compare method, argument types and
    // order in one string.
    recording_ = bridge_->OnCall.Connect([this](const std::string& m, const HostArgs& a) {
      calls.push_back(EncodeHostCall(m, a));
    });
  }
  // Handlers left in the slots may refer to locals of a finished test body, and showWind holds
  // this fixture. Both singletons are cleared here, while the members still exist.
  ~AdBridgeTest() override {
    AdControl::ResetInstanceForTests();
    AndroidControl::ResetInstanceForTests();
  }
  HostBridge& bridge() { return *bridge_; }
  // Post only queues the answer and DeliverPending runs it, so the handler has finished by the
  // time this returns. A missing arg is nullopt, which is distinct from an empty string.
  void Answer(const std::string& method, std::optional<std::string> arg = std::nullopt) {
    bridge_->Post({"AndroidHelper", method, std::move(arg)});
    bridge_->DeliverPending();
  }

  // Declaration order is part of the design: members are destroyed in reverse, so recording_
  // disconnects before bridge_ goes, and both go before the vectors the callbacks write to. The
  // engine is built first and leaves last.
  Engine engine;
  Scene scene;
  // Capturing starts before the constructor body runs, so a test comparing the whole text also
  // sees whatever the setup logs.
  ScopedLogCapture log;
  std::vector<std::string> calls;
  std::vector<std::string> windows;
  std::unique_ptr<HostBridge> bridge_;
  Connection recording_;
};

// The test framework builds fixtures with no arguments, so each platform gets its own type.
struct OnDesktop : AdBridgeTest {
  OnDesktop() : AdBridgeTest(PlatformId::Desktop) {}
};
struct OnIos : AdBridgeTest {
  OnIos() : AdBridgeTest(PlatformId::IOS) {}
};
struct OnAndroid : AdBridgeTest {
  OnAndroid() : AdBridgeTest(PlatformId::Android) {}
};

}  // namespace

// On desktop the request plays the host's part itself: it sets the flag, runs the completion
// handler, then clears the flag, all before ShowRwAd returns. The flag has to be sampled inside
// the handler, because afterwards it is already false.
TEST_F(OnDesktop, RewardedVideoCompletesInsideTheCallAndClearsTheFlag) {
  bool completed = false, flagDuringHandler = false;
  AdControl::Instance().ShowRwAd("shop_gold_video", [&] {
    completed = true;
    flagDuringHandler = MyGameInfo::isVedioing;
  });
  EXPECT_TRUE(completed) << "before the request returns";
  EXPECT_TRUE(flagDuringHandler) << "the flag clears after the handler, as with the host's answer";
  EXPECT_FALSE(MyGameInfo::isVedioing);
  EXPECT_EQ(log.CountLines("AndroidControl call succ"), 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(OnDesktop, InterstitialSucceedsAtOnceAndNothingElseAnswers) {
  int succ = 0, pacing = 0;
  AdControl::Instance().ShowIntAd("level_win", [&] { ++succ; });
  EXPECT_EQ(succ, 1);
  // Unlike the interstitial above, a pacing request is dropped on desktop, so its handler stays
  // uncalled. Game code must not wait for it there.
  AdControl::Instance().GetAdIntExtraParams("level_win", [&](const std::string&) { ++pacing; });
  AdControl::Instance().SendEvent("level_win", "12");
  AdControl::Instance().ShowBanner();
  AdControl::Instance().CallShake();
  EXPECT_EQ(pacing, 0);
  EXPECT_TRUE(calls.empty()) << "off Android nothing reaches the host";
}

// All the handlers share one counter, so a zero proves that none of them ran. The request still
// sets the video flag, and with no answer to clear it, it stays set.
TEST_F(OnIos, NothingAnswersAndAVideoStaysPlaying) {
  int runs = 0;
  AdControl::Instance().ShowRwAd("fh_video", [&] { ++runs; }, [&] { ++runs; }, [&] { ++runs; });
  AdControl::Instance().ShowIntAd("level_win", [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(MyGameInfo::isVedioing);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.Text().empty());
}

// An empty leading name empties the whole list: ShowMessageAd("", 3, 4) sends no arguments, not
// even the two numbers. An empty second string is left out by itself, as in UMStatistics("skin_u",
// "").
TEST_F(OnAndroid, EveryRequestSendsItsArgumentList) {
  auto& ad = AdControl::Instance();
  auto& ac = AndroidControl::Instance();
  struct Case {
    std::function<void()> request;
    const char* line;
  };
  const Case cases[] = {
      {[&] { ad.ShowIntAd("level_win"); }, R"({"call":"showIntAd","args":[{"s":"level_win"}]})"},
      {[&] { ad.ShowIntAd(""); }, R"({"call":"showIntAd","args":[]})"},
      {[&] { ad.ShowRwAd("fh_video"); }, R"({"call":"showRwAd","args":[{"s":"fh_video"}]})"},
      {[&] { ad.ShowRwAd(""); }, R"({"call":"showRwAd","args":[]})"},
      {[&] { ad.GetAdIntExtraParams("level_fail", nullptr); }, R"({"call":"GetExtraParams","args":[{"s":"level_fail"}]})"},
      {[&] { ad.GetAdIntExtraParams("", nullptr); }, R"({"call":"GetExtraParams","args":[]})"},
      {[&] { ad.ShowMessageAd("msg", 0, 0); }, R"({"call":"showMessageAd","args":[{"s":"msg"},{"i":0},{"i":0}]})"},
      {[&] { ad.ShowMessageAd("", 3, 4); }, R"({"call":"showMessageAd","args":[]})"},
      {[&] { ad.SetMessageAdWithDP(320, 50); }, R"({"call":"setMessageAdSizeDP","args":[{"i":320},{"i":50}]})"},
      {[&] { ad.HideBanner(); }, R"({"call":"hideBanner","args":[]})"},
      {[&] { ad.HideMessageAd(); }, R"({"call":"hideMessageAd","args":[]})"},
      {[&] { ad.CallShake(); }, R"({"call":"vibrate","args":[]})"},
      {[&] { ad.SendEvent("random_U"); }, R"({"call":"umengOnEvent","args":[{"s":"random_U"}]})"},
      {[&] { ad.SendEvent("level_win", "12"); }, R"({"call":"umengOnEvent","args":[{"s":"level_win"},{"s":"12"}]})"},
      {[&] { ad.UMStatistics("skin_u", ""); }, R"({"call":"UMOnEvent","args":[{"s":"skin_u"}]})"},
      {[&] { ad.UMStatistics("skin_u", "3"); }, R"({"call":"UMOnEvent","args":[{"s":"skin_u"},{"s":"3"}]})"},
      {[&] { ad.ShowSplash(); }, R"({"call":"showSplash","args":[]})"},
      {[&] { ad.ShowBanner(); }, R"({"call":"showBanner","args":[]})"},
      {[&] { ad.Quit(); }, R"({"call":"quit","args":[]})"},
      {[&] { ac.CallAndroidFunc("isReady", "", [] {}); }, R"({"call":"isReady","args":[]})"},
      {[&] { ac.CallAndroidStartMissionFunc("startMission", "3"); }, R"({"call":"startMission","args":[{"s":"3"}]})"},
      {[&] { ac.CallAndroidUseToolsFunc("useTools", "hint"); }, R"({"call":"useTools","args":[{"s":"hint"}]})"},
      {[&] { ac.CallAndroidEndMissionFunc("endMission", "3", true, "t"); },
       R"({"call":"endMission","args":[{"s":"3"},{"b":true},{"s":"t"}]})"},
      {[&] { ac.PlayShock(60); }, R"({"call":"StartShock","args":[{"l":[0,60]},{"i":-1}]})"},
  };
  // Clearing the record for each case and comparing with a one-element vector also proves that a
  // request makes exactly one call.
  for (const Case& c : cases) {
    calls.clear();
    c.request();
    EXPECT_EQ(calls, std::vector<std::string>{c.line});
  }
  EXPECT_FALSE(log.Contains("call succ")) << "on Android only the host answers";
}

// The platform changes inside the loop, so this test builds its own engine and bridge for each
// round instead of using a fixture. PlayShock is the exception to the rule that desktop and iOS
// requests stay off the bridge.
TEST(PlayShock, SendsThePatternOnEveryPlatform) {
  for (PlatformId p : {PlatformId::Android, PlatformId::IOS, PlatformId::Desktop}) {
    Engine engine(EngineDef{.platform = p});
    HostBridge bridge(std::make_unique<SilentHostBackend>(p));
    std::vector<std::string> calls;
    Connection recording = bridge.OnCall.Connect([&](const std::string& m, const HostArgs& a) {
      calls.push_back(EncodeHostCall(m, a));
    });
    AndroidControl::Instance().PlayShock(250);
    EXPECT_EQ(calls, std::vector<std::string>{R"({"call":"StartShock","args":[{"l":[0,250]},{"i":-1}]})"})
        << PlatformName(p);
  }
}

TEST_F(OnAndroid, AnswersRunTheirSlotsWithTheirLogLines) {
  std::vector<std::string> ran;
  // The returned handler outlives the call to note, so it must copy the what pointer. Only ran,
  // which lives as long as the test, may be held by reference.
  auto note = [&](const char* what) { return [&ran, what] { ran.push_back(what); }; };
  AdControl::Instance().ShowRwAd("gold_video", note("complete"), note("close"), note("video-fail"));
  EXPECT_TRUE(MyGameInfo::isVedioing);
  Answer("AdCloseCallback");
  Answer("AdErrorCallback");
  EXPECT_TRUE(MyGameInfo::isVedioing) << "only a completion ends a video";
  // An interstitial request takes over the shared error slot (here with no handler).
  AdControl::Instance().ShowIntAd("level_fail", note("int"));
  // The same answer as before, but ShowIntAd has emptied the error slot, so it adds a second Fail
  // line and runs nothing. The video's completion slot is untouched, which is why "complete" still
  // arrives last.
  Answer("AdErrorCallback");
  Answer("AdIntCompleteCallback");
  Answer("AdCompleteCallback");
  EXPECT_FALSE(MyGameInfo::isVedioing);
  EXPECT_EQ(ran, (std::vector<std::string>{"close", "video-fail", "int", "complete"}));
  EXPECT_EQ(log.CountLines("AndroidControl call Fail"), 2);
  EXPECT_EQ(log.CountLines("AndroidControl call succ"), 2);
}

// Six answers give six lines in the order sent. A skip logs the Fail line, and the pacing answer
// shares the success line with the interstitial.
TEST_F(OnAndroid, EmptySlotsOnlyLog) {
  AdControl::Instance().ShowIntAd("level_win");
  for (const char* m : {"AdIntCompleteCallback", "AdSkipCallback", "AdCloseCallback", "AdReadyCallback",
                        "AdBuySucCallback"})
    Answer(m);
  Answer("IntAdExtraParamsCallback", "1,2");
  EXPECT_EQ(log.Text(),
            "AndroidControl call succ\n"
            "AndroidControl call Fail\n"
            "AndroidControl AdCloseCallback: no handler\n"
            "AndroidControl AdReadyCallback: no handler\n"
            "AndroidControl AdBuySucCallback: no handler\n"
            "AndroidControl call succ\n");
  EXPECT_FALSE(MyGameInfo::isVedioing);
  EXPECT_FALSE(AndroidHelper::m_isNoAd);
}

TEST_F(OnAndroid, ReadyRequestClearsTheErrorSlot) {
  int errors = 0, ready = 0;
  AdControl::Instance().ShowRwAd("fh_video", nullptr, nullptr, [&] { ++errors; });
  // The error slot is shared, so this request drops the failure handler of the video asked for
  // just before it. The error answer below then finds nothing to run.
  AndroidControl::Instance().CallAndroidFunc("isReady", "fh_video", [&] { ++ready; });
  Answer("AdErrorCallback");
  Answer("AdReadyCallback");
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(ready, 1);
}

TEST_F(OnAndroid, PacingRequestMadeFromThePacingHandlerGetsTheNextAnswer) {
  std::vector<std::string> got;
  // The first handler replaces itself in the slot while it runs (the chained pacing requests).
  std::string first = "level_win handler with a capture too long for small-buffer storage";
  // The handler owns a copy of the long string and reads it again after replacing itself. If the
  // slot ran its function in place, the assignment would destroy that copy and the " done" entry
  // would read freed memory.
  AdControl::Instance().GetAdIntExtraParams("level_win", [&, first](const std::string& info) {
    got.push_back(first.substr(0, 9) + "=" + info);
    AdControl::Instance().GetAdIntExtraParams("level_fail", [&](const std::string& i) { got.push_back("level_fail=" + i); });
    got.push_back(first.substr(0, 9) + " done");
  });
  Answer("IntAdExtraParamsCallback", "3,5");
  Answer("IntAdExtraParamsCallback", "2");
  EXPECT_EQ(got, (std::vector<std::string>{"level_win=3,5", "level_win done", "level_fail=2"}));
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(OnAndroid, BadAnswersChangeNothing) {
  int runs = 0;
  AdControl::Instance().ShowRwAd("fh_video", [&] { ++runs; }, [&] { ++runs; }, [&] { ++runs; });
  AdControl::Instance().GetAdIntExtraParams("level_win", [&](const std::string&) { ++runs; });
  // A second capture, opened after the requests, so that only lines caused by the answers are
  // counted.
  ScopedLogCapture answers;
  // The five inputs fail in different ways: text that is not JSON, a pacing answer without its
  // argument, an unknown object, a method name in the wrong case, and an argument that is not a
  // string. Each must cost exactly one log line.
  bridge().Receive("AdCompleteCallback");
  bridge().Receive(R"({"method":"IntAdExtraParamsCallback"})");
  bridge().Receive(R"({"method":"AdCompleteCallback","object":"Elsewhere"})");
  bridge().Receive(R"({"method":"adcompletecallback"})");
  bridge().Receive(R"({"method":"AdCompleteCallback","arg":{"x":1}})");
  // Anything wrongly accepted would still be sitting in the queue, so it is delivered before the
  // checks.
  bridge().DeliverPending();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(MyGameInfo::isVedioing);
  EXPECT_EQ(answers.CountLines("AndroidControl call succ"), 0);
  EXPECT_EQ(std::count(answers.Text().begin(), answers.Text().end(), '\n'), 5) << answers.Text();
}

// A host answering in a loop: the answers' own lines are rate-limited, and so is every line the
// answers cause further on (the game's pacing handler: PacingTest).
TEST_F(OnAndroid, AHostAnsweringInALoopCannotFillTheLog) {
  struct Case {
    const char* what;
    std::function<void()> request;
    const char* answer;
    std::optional<std::string> arg;
  };
  const Case cases[] = {
      {"a completion repeated", [] { AdControl::Instance().ShowRwAd("gold_video", [] {}); }, "AdCompleteCallback", {}},
      {"a close with nothing waiting", [] {}, "AdCloseCallback", {}},
      {"a ready with nothing waiting", [] {}, "AdReadyCallback", {}},
  };
  for (const Case& c : cases) {
    // Handlers from the previous case must go, since two of the cases depend on nothing waiting.
    AndroidControl::ResetInstanceForTests();
    AdControl::ResetInstanceForTests();
    ScopedLogCapture captured;
    c.request();
    // 500 answers against a limit of 20 lines: even one line for every twentieth answer would
    // fail.
    for (int i = 0; i < 500; ++i) Answer(c.answer, c.arg);
    const std::string& text = captured.Text();
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 20) << c.what << ":\n" << text.substr(0, 2000);
  }
}

TEST_F(OnAndroid, NoAdAnswerWithoutHandlerStillOpensTheNotice) {
  Answer("AdNoAdCallback");
  EXPECT_TRUE(AndroidHelper::m_isNoAd);
  EXPECT_EQ(windows, std::vector<std::string>{"NoADView"});
  std::vector<std::string> order;
  AndroidControl::Instance().AdNoAdCallback = [&] { order.push_back(AndroidHelper::m_isNoAd ? "handler after flag" : "handler"); };
  // Replacing the fixture's recorder puts the handler and the window into one list, which shows
  // that the handler runs before the notice opens.
  AndroidControl::Instance().showWind = [&](const std::string& w) { order.push_back(w); };
  Answer("AdNoAdCallback");
  EXPECT_EQ(order, (std::vector<std::string>{"handler after flag", "NoADView"}));
}

// ---- the same conversations with a real host process

namespace {

struct OnPipeHost : AdBridgeTest {
  // Each quoted rule names a call and the answer the host gives to it. Options such as "twice" or
  // "after-calls=2" change how often or when that answer is sent.
  explicit OnPipeHost(const std::string& rules)
      : AdBridgeTest(PlatformId::Android, std::make_unique<HostBridge>(HostBridgeDef{hosttest::TestHost(rules)})) {}
  // The host answers in order, so once the answer to "sync" is in, every earlier answer is too.
  void Sync() {
    // Sync takes over the ready slot, so a test using it cannot keep its own AdReadyCallback.
    bool synced = false;
    AndroidControl::Instance().AdReadyCallback = [&] { synced = true; };
    bridge().Call("sync");
    ASSERT_TRUE(PumpUntil(bridge(), [&] { return synced; }));
  }
  // Every rule set has to include this rule, or Sync would wait for an answer that is not coming.
  static constexpr const char* kSync = "'sync AdReadyCallback'";
};

struct PipeCloseOnly : OnPipeHost {
  PipeCloseOnly() : OnPipeHost(std::string("'showRwAd AdCloseCallback' ") + kSync) {}
};
struct PipeSecondCall : OnPipeHost {
  PipeSecondCall() : OnPipeHost(std::string("'showRwAd AdCompleteCallback after-calls=2' ") + kSync) {}
};
struct PipeTwice : OnPipeHost {
  PipeTwice() : OnPipeHost(std::string("'showRwAd AdCompleteCallback twice' 'showIntAd AdNoAdCallback' ") + kSync) {}
};

}  // namespace

TEST_F(PipeCloseOnly, CloseAloneLeavesTheVideoFlagSet) {
  int complete = 0, close = 0;
  AdControl::Instance().ShowRwAd("fh_video", [&] { ++complete; }, [&] { ++close; });
  // The host is a separate process, so a count of zero completions means something only once its
  // earlier answers are known to be in.
  Sync();
  EXPECT_EQ(complete, 0);
  EXPECT_EQ(close, 1);
  EXPECT_TRUE(MyGameInfo::isVedioing);
}

// There is one completion slot, not a queue: the second request overwrites the first handler. The
// host holds its answer until the second call, and that single completion also clears the flag.
TEST_F(PipeSecondCall, TwoRequestsBeforeOneAnswerRunOnlyTheSecondHandler) {
  std::vector<int> ran;
  AdControl::Instance().ShowRwAd("jump_video", [&] { ran.push_back(1); });
  AdControl::Instance().ShowRwAd("jump_video", [&] { ran.push_back(2); });
  Sync();
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_FALSE(MyGameInfo::isVedioing);
}

// The bridge runs its slot for every answer; the facade rewards one request once.
TEST_F(PipeTwice, RepeatedAnswerRewardsOnceWithALogLineAndNoAdOpensTheNotice) {
  int complete = 0;
  plat::ScopedLogCapture captured;
  AdControl::Instance().ShowRwAd("skin_video", [&] { ++complete; });
  // This host answers interstitials with AdNoAdCallback, so the flag and the window checked below
  // come from this request, not from the video.
  AdControl::Instance().ShowIntAd("level_win");
  Sync();
  EXPECT_EQ(complete, 1);
  EXPECT_TRUE(captured.Contains("rewarded video skin_video completed again")) << captured.Text();
  EXPECT_TRUE(AndroidHelper::m_isNoAd);
  EXPECT_EQ(windows, std::vector<std::string>{"NoADView"});
}

TEST(PipeHostLog, TheHostReceivesTheArgumentsAsSent) {
  std::string path = hosttest::TempPath("ad_calls.log");
  // The whole file is compared at the end, so a leftover from an earlier run must not be there
  // when the host starts.
  std::remove(path.c_str());
  {
    Engine engine(EngineDef{.platform = PlatformId::Android});
    Scene scene;
    // Even this test needs the receiver, because the answer to "sync" reaches its slot through it.
    scene.CreateObject("AndroidHelper").AddComponent<AndroidHelper>();
    HostBridge bridge(HostBridgeDef{hosttest::TestHost("--log '" + path + "' 'sync AdReadyCallback'")});
    bool synced = false;
    AndroidControl::Instance().AdReadyCallback = [&] { synced = true; };
    AdControl::Instance().SendEvent("level_win", "12");
    AdControl::Instance().ShowRwAd("");
    AndroidControl::Instance().PlayShock(80);
    bridge.Call("sync");
    ASSERT_TRUE(PumpUntil(bridge, [&] { return synced; }));
    // The ready handler refers to synced, so the slots are emptied before that local goes out of
    // scope.
    AndroidControl::ResetInstanceForTests();
    AdControl::ResetInstanceForTests();
  }
  // Lines are expected in the order of the requests, in the same encoding the recorded calls use.
  // The "sync" line comes last, and its answer shows that the host has already read everything
  // before it.
  EXPECT_EQ(hosttest::ReadAll(path),
            "{\"call\":\"umengOnEvent\",\"args\":[{\"s\":\"level_win\"},{\"s\":\"12\"}]}\n"
            "{\"call\":\"showRwAd\",\"args\":[]}\n"
            "{\"call\":\"StartShock\",\"args\":[{\"l\":[0,80]},{\"i\":-1}]}\n"
            "{\"call\":\"sync\",\"args\":[]}\n");
  std::remove(path.c_str());
}
