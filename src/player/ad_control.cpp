#include "player/ad_control.h"

#include <memory>
#include <utility>

#include "platform/engine/log.h"

namespace {
AndroidControl& Bridge() { return AndroidControl::Instance(); }
}  // namespace

// The bridge exists before the first request, so its slots are in place for an early answer.
void AdControl::Init() { Bridge(); }

void AdControl::ShowIntAd(const std::string& id, Callback succ, Callback fail) {
  Bridge().CallAndroidFunc("showIntAd", id, std::move(succ), std::move(fail));
}

// The bridge keeps the completion slot after it ran, so a host that reports a completion twice
// (or late, after the next request of another kind) would pay the reward again: each request's
// completion runs at most once.
void AdControl::ShowRwAd(const std::string& id, Callback complete, Callback close, Callback fail) {
  Callback once;
  if (complete) {
    once = [id, rewarded = std::make_shared<bool>(false), complete = std::move(complete)] {
      if (*rewarded) {
        AndroidControl::Instance().LogAnswerEffect("AdControl: rewarded video " + id +
                                                   " completed again; already rewarded, ignored");
        return;
      }
      *rewarded = true;
      complete();
    };
  }
  Bridge().CallAndroidFunc("showRwAd", id, std::move(once), std::move(close), std::move(fail));
}

void AdControl::GetAdIntExtraParams(const std::string& id, Callback2 succ) {
  Bridge().CallAndroidExtraParams("GetExtraParams", id, std::move(succ));
}

void AdControl::ShowMessageAd(const std::string& id, int x, int y, Callback, Callback, Callback) {
  Bridge().CallAndroidFunc("showMessageAd", id, x, y);
}

void AdControl::SetMessageAdWithDP(int x, int y) { Bridge().CallAndroidFunc("setMessageAdSizeDP", x, y); }
void AdControl::HideBanner() { Bridge().CallAndroidFunc("hideBanner"); }
void AdControl::HideMessageAd() { Bridge().CallAndroidFunc("hideMessageAd"); }
void AdControl::CallShake() { Bridge().CallAndroidFunc("vibrate"); }
void AdControl::SendEvent(const std::string& id) { Bridge().CallUmengOnEvent(id); }
void AdControl::SendEvent(const std::string& id, const std::string& value) { Bridge().CallUmengOnEvent(id, value); }
void AdControl::UMStatistics(const std::string& id, const std::string& num) {
  Bridge().CallAndroidOnEvent("UMOnEvent", id, num);
}
void AdControl::ShowSplash() { AndroidControl::CallHost("showSplash"); }
void AdControl::ShowBanner() { AndroidControl::CallHost("showBanner"); }
void AdControl::Quit() { AndroidControl::CallHost("quit"); }
