// The bridge proper: turns each request into a call of a named host method, keeps one handler
// slot per kind of answer, and runs the slot's handler when the host answers (through the
// receiver AndroidHelper). Off Android it simulates the answer of the two ad requests, so the
// game plays without a host; on iOS nothing ever answers.
//
// Slots: a request overwrites the slots it uses (with an empty handler when the caller passed
// none) and nothing clears a slot after it ran, so a late answer runs the latest request's
// handler and a repeated answer runs it again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "rules/singleton.h"
#include "platform/engine/log.h"
#include "platform/host/host_message.h"

class AndroidControl : public Singleton<AndroidControl> {
 public:
  using Callback = std::function<void()>;
  using Callback2 = std::function<void(const std::string& info)>;

  // ---- handler slots, one per kind of answer
  Callback AdBuySucCallback;
  Callback AdNoAdCallback;
  Callback AdCompleteCallback;
  Callback AdIntCompleteCallback;
  Callback AdSkipCallback;
  Callback AdCloseCallback;
  Callback AdErrorCallback;  // shared by interstitial and rewarded requests
  Callback AdReadyCallback;
  Callback2 AdIntExtraParamsCallback;

  // Opens a window by name; the no-ad answer uses it for "NoADView". Set by Init to the window
  // manager; tests may replace it to watch the call.
  std::function<void(const std::string&)> showWind;

  // ---- requests (Android only unless noted)
  void CallAndroidFunc(const std::string& funcName);
  void CallAndroidFunc(const std::string& funcName, int x, int y);
  // Interstitial: error := error, then interstitial := complete. Simulated off Android.
  void CallAndroidFunc(const std::string& funcName, const std::string& para, Callback complete, Callback error);
  // Rewarded video: completion, close, error slots; then MyGameInfo::isVedioing = true.
  // Simulated off Android (except iOS).
  void CallAndroidFunc(const std::string& funcName, const std::string& para, Callback complete, Callback close,
                       Callback error);
  // Ready request: error := none, ready := ready.
  void CallAndroidFunc(const std::string& funcName, const std::string& para, Callback ready);
  // Message ad: [para, x, y], or nothing at all when para is empty.
  void CallAndroidFunc(const std::string& funcName, const std::string& para, int x, int y);
  void CallAndroidExtraParams(const std::string& funcName, const std::string& para, Callback2 succ);
  void CallUmengOnEvent(const std::string& id);
  void CallUmengOnEvent(const std::string& id, const std::string& value);
  void CallAndroidOnEvent(const std::string& funcName, const std::string& para, const std::string& parb);
  void CallAndroidStartMissionFunc(const std::string& funcName, const std::string& para);
  void CallAndroidUseToolsFunc(const std::string& funcName, const std::string& para);
  void CallAndroidEndMissionFunc(const std::string& funcName, const std::string& para, bool isWin,
                                 const std::string& failPara);
  // "StartShock" with the pattern [0, val] and repeat -1, on every platform.
  void PlayShock(std::int64_t val);

  // ---- answers, forwarded by AndroidHelper
  void CompleteCallback();
  void IntCompleteCallback();
  void IntExtraParamsCompleteCallback(const std::string& info);
  void SkipCallback();
  void ErrorCallback();
  void CloseCallback();
  void ReadyCallback();
  void BuySucCallback();
  void NoAdCallback();

  // A host call as it goes out: Android only, the host fetched anew for every call. Used by the
  // facade for the calls it makes directly (splash, banner, quit).
  static void CallHost(const std::string& method, const plat::HostArgs& args = {});

  // A line that an answer causes further on (a repeated completion ignored, a pacing text
  // noted): it shares the answers' rate limit, since the host decides how often it comes.
  void LogAnswerEffect(std::string_view line) { answerLog_.Log(line); }

 protected:
  void Init() override;

 private:
  // One line per answer, as the host's answers are logged, but a host answering in a loop gets
  // its lines rate-limited (and counted) instead of filling the disk.
  plat::LogLimiter answerLog_{"AndroidControl"};
};
