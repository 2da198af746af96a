/*
 * Sends requests to the Android host and runs the stored handlers when answers come back. A
 * request with handlers first moves them into their slots and then calls the host through
 * CallHost, which lets calls out only on Android with a bridge present. An answer method logs,
 * then runs a copy of its slot. On the desktop the interstitial and rewarded requests answer
 * themselves before they return, so their slots must be filled before the platform switch.
 */
#include "player/android_control.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/gui/screens.h"
#include "platform/host/host_bridge.h"
#include "player/android_helper.h"
#include "player/my_game_info.h"

using plat::HostArg;
using plat::HostArgs;
using plat::PlatformId;

namespace {

PlatformId RunningOn() { return plat::Engine::Current().Platform(); }

// Placement-id forms: an empty id calls the method without any argument.
HostArgs Placement(const std::string& para) { return para.empty() ? HostArgs{} : HostArgs{HostArg::Text(para)}; }

// Runs a copy: a handler may make the next request of its kind (the pacing requests chain that
// way), which overwrites the slot and would otherwise destroy the handler while it runs.
void Run(const AndroidControl::Callback& slot) {
  if (AndroidControl::Callback handler = slot) handler();
}

// Answers that have no line of their own say when nothing was waiting for them.
void RunOrNote(const AndroidControl::Callback& slot, const char* answer) {
  // Copies the slot for the same reason as Run. An empty slot is noted through the answers'
  // rate-limited log.
  if (AndroidControl::Callback handler = slot) {
    handler();
  } else {
    AndroidControl::Instance().LogAnswerEffect(std::string("AndroidControl ") + answer + ": no handler");
  }
}

}  // namespace

// Until this has run showWind is empty, which NoAdCallback checks for, since calling an empty
// std::function throws.
void AndroidControl::Init() {
  showWind = [](const std::string& name) { plat::gui::ShowWindow(name); };
}

// Off Android the call is dropped silently, as that is the normal case there; a missing bridge on
// Android is logged with the method's name. Neither is reported to the caller, so a request lost
// here gets no answer and its handlers stay in their slots.
void AndroidControl::CallHost(const std::string& method, const HostArgs& args) {
  if (RunningOn() != PlatformId::Android) return;
  if (!plat::HostBridge::HasCurrent()) {
    plat::Log("AndroidControl: no host bridge; " + method + " not sent");
    return;
  }
  plat::HostBridge::Current().Call(method, args);
}

void AndroidControl::CallAndroidFunc(const std::string& funcName) { CallHost(funcName); }

void AndroidControl::CallAndroidFunc(const std::string& funcName, int x, int y) {
  CallHost(funcName, {HostArg::Int(x), HostArg::Int(y)});
}

// On the desktop the completion handler runs before this returns, so a caller must be ready for it
// at once. The error slot is shared with the rewarded request: whichever request came last
// receives the error.
void AndroidControl::CallAndroidFunc(const std::string& funcName, const std::string& para, Callback complete,
                                     Callback error) {
  AdErrorCallback = std::move(error);
  AdIntCompleteCallback = std::move(complete);
  switch (RunningOn()) {
    case PlatformId::Android: CallHost(funcName, Placement(para)); break;
    case PlatformId::IOS: break;
    case PlatformId::Desktop: IntCompleteCallback(); break;
  }
}

void AndroidControl::CallAndroidFunc(const std::string& funcName, const std::string& para, Callback complete,
                                     Callback close, Callback error) {
  AdCompleteCallback = std::move(complete);
  AdCloseCallback = std::move(close);
  AdErrorCallback = std::move(error);
  // Raised before the switch because the desktop branch runs CompleteCallback at once, and that
  // lowers it again. Set afterwards, it would stay true after a simulated video.
  MyGameInfo::isVedioing = true;
  switch (RunningOn()) {
    case PlatformId::Android: CallHost(funcName, Placement(para)); break;
    case PlatformId::IOS: break;
    case PlatformId::Desktop: CompleteCallback(); break;
  }
}

// Emptying the error slot keeps an error answer from reaching the handler of an earlier ad
// request. There is no desktop simulation: off Android the handler is stored but not run.
void AndroidControl::CallAndroidFunc(const std::string& funcName, const std::string& para, Callback ready) {
  AdErrorCallback = nullptr;
  AdReadyCallback = std::move(ready);
  CallHost(funcName, Placement(para));
}

// The coordinates go out only together with an id: ("a", 10, 20) sends three arguments, ("", 10,
// 20) sends none.
void AndroidControl::CallAndroidFunc(const std::string& funcName, const std::string& para, int x, int y) {
  CallHost(funcName, para.empty() ? HostArgs{} : HostArgs{HostArg::Text(para), HostArg::Int(x), HostArg::Int(y)});
}

void AndroidControl::CallAndroidExtraParams(const std::string& funcName, const std::string& para, Callback2 succ) {
  AdIntExtraParamsCallback = std::move(succ);
  CallHost(funcName, Placement(para));
}

void AndroidControl::CallUmengOnEvent(const std::string& id) { CallHost("umengOnEvent", {HostArg::Text(id)}); }

void AndroidControl::CallUmengOnEvent(const std::string& id, const std::string& value) {
  CallHost("umengOnEvent", {HostArg::Text(id), HostArg::Text(value)});
}

// An empty parb is left out rather than sent as empty text, so the host method gets one argument
// or two. CallUmengOnEvent with a value differs: it always sends both.
void AndroidControl::CallAndroidOnEvent(const std::string& funcName, const std::string& para,
                                        const std::string& parb) {
  HostArgs args{HostArg::Text(para)};
  if (!parb.empty()) args.push_back(HostArg::Text(parb));
  CallHost(funcName, args);
}

void AndroidControl::CallAndroidStartMissionFunc(const std::string& funcName, const std::string& para) {
  CallHost(funcName, {HostArg::Text(para)});
}

void AndroidControl::CallAndroidUseToolsFunc(const std::string& funcName, const std::string& para) {
  CallHost(funcName, {HostArg::Text(para)});
}

void AndroidControl::CallAndroidEndMissionFunc(const std::string& funcName, const std::string& para, bool isWin,
                                               const std::string& failPara) {
  CallHost(funcName, {HostArg::Text(para), HostArg::Bool(isWin), HostArg::Text(failPara)});
}

// Goes to the bridge directly, since CallHost would stop it off Android. A missing bridge is
// passed over without a log line.
void AndroidControl::PlayShock(std::int64_t val) {
  // Every platform: the bridge decides where it goes (nowhere off Android).
  if (!plat::HostBridge::HasCurrent()) return;
  plat::HostBridge::Current().Call("StartShock", {HostArg::LongArray({0, val}), HostArg::Int(-1)});
}

void AndroidControl::CompleteCallback() {
  answerLog_.Log("AndroidControl call succ");
  Run(AdCompleteCallback);
  MyGameInfo::isVedioing = false;
}

void AndroidControl::IntCompleteCallback() {
  answerLog_.Log("AndroidControl call succ");
  Run(AdIntCompleteCallback);
}

// Holds its own copy of the handler while it runs, as Run does for handlers without arguments, so
// the handler may request parameters again and overwrite the slot.
void AndroidControl::IntExtraParamsCompleteCallback(const std::string& info) {
  answerLog_.Log("AndroidControl call succ");
  if (Callback2 handler = AdIntExtraParamsCallback) handler(info);
}

void AndroidControl::SkipCallback() {
  answerLog_.Log("AndroidControl call Fail");
  Run(AdSkipCallback);
}

void AndroidControl::ErrorCallback() {
  answerLog_.Log("AndroidControl call Fail");
  Run(AdErrorCallback);
}

void AndroidControl::CloseCallback() { RunOrNote(AdCloseCallback, "AdCloseCallback"); }

void AndroidControl::ReadyCallback() { RunOrNote(AdReadyCallback, "AdReadyCallback"); }

void AndroidControl::BuySucCallback() { RunOrNote(AdBuySucCallback, "AdBuySucCallback"); }

// The flag is set first, so the handler and the window already see it as true. The window opens
// whether or not a handler was waiting.
void AndroidControl::NoAdCallback() {
  AndroidHelper::m_isNoAd = true;
  Run(AdNoAdCallback);
  if (showWind) showWind("NoADView");
}
