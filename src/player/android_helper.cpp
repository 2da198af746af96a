/*
 * Receives the host's answers by method name and forwards them to AndroidControl.
 * ReceiveHostMessage picks the member function that matches the name, and that function calls its
 * counterpart on the AndroidControl singleton, where the handlers are kept. The component itself
 * holds no per-object state. RegisterAndroidHelperComponent makes the type known to the scene
 * loader, so it has to run before a scene naming it is loaded.
 */
#include "player/android_helper.h"

#include <array>
#include <utility>

#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"
#include "player/android_control.h"

// The game has one scene and never loads another, so the receiver's object lives as long as the
// scene without being marked to survive scene loads.

bool AndroidHelper::m_isNoAd = false;

void AndroidHelper::AdCompleteCallback() { AndroidControl::Instance().CompleteCallback(); }
void AndroidHelper::AdIntCompleteCallback() { AndroidControl::Instance().IntCompleteCallback(); }
void AndroidHelper::IntAdExtraParamsCallback(const std::string& info) {
  AndroidControl::Instance().IntExtraParamsCompleteCallback(info);
}
void AndroidHelper::AdSkipCallback() { AndroidControl::Instance().SkipCallback(); }
void AndroidHelper::AdErrorCallback() { AndroidControl::Instance().ErrorCallback(); }
void AndroidHelper::AdCloseCallback() { AndroidControl::Instance().CloseCallback(); }
void AndroidHelper::AdReadyCallback() { AndroidControl::Instance().ReadyCallback(); }
void AndroidHelper::AdBuySucCallback() { AndroidControl::Instance().BuySucCallback(); }
void AndroidHelper::AdNoAdCallback() { AndroidControl::Instance().NoAdCallback(); }

// Names are compared exactly, including case. The result tells the caller whether the message was
// handled, lacked its argument or named no known method.
plat::HostReceiver::Result AndroidHelper::ReceiveHostMessage(const std::string& method,
                                                             const std::optional<std::string>& arg) {
  // Handled apart from the table because it alone takes text. An absent argument is refused before
  // anything is forwarded, while an empty but present one is passed on.
  if (method == "IntAdExtraParamsCallback") {
    if (!arg) return Result::MissingArgument;
    IntAdExtraParamsCallback(*arg);
    return Result::Handled;
  }
  // Built on the first call that gets this far and then reused. A new answer without an argument
  // needs a row here and the array's size raised to match; without a row its name ends as
  // UnknownMethod.
  static const std::array<std::pair<const char*, void (AndroidHelper::*)()>, 8> kNoArgument{{
      {"AdCompleteCallback", &AndroidHelper::AdCompleteCallback},
      {"AdIntCompleteCallback", &AndroidHelper::AdIntCompleteCallback},
      {"AdSkipCallback", &AndroidHelper::AdSkipCallback},
      {"AdErrorCallback", &AndroidHelper::AdErrorCallback},
      {"AdCloseCallback", &AndroidHelper::AdCloseCallback},
      {"AdReadyCallback", &AndroidHelper::AdReadyCallback},
      {"AdBuySucCallback", &AndroidHelper::AdBuySucCallback},
      {"AdNoAdCallback", &AndroidHelper::AdNoAdCallback},
  }};
  // An argument sent along with one of these names is ignored, and the message still counts as
  // handled.
  for (auto& [name, fn] : kNoArgument) {
    if (method == name) {
      (this->*fn)();
      return Result::Handled;
    }
  }
  return Result::UnknownMethod;
}

void RegisterAndroidHelperComponent() {
  plat::RegisterComponentType("AndroidHelper", [](plat::GameObject& go, plat::LoadContext&) -> plat::Component* {
    return go.AddComponent<AndroidHelper>();
  });
}
