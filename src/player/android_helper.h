// The receiver of the host's answers: a component on the scene object the host addresses
// ("AndroidHelper" in the game scene). Each answer method forwards to AndroidControl.
#pragma once

#include <optional>
#include <string>

#include "platform/host/host_receiver.h"

class AndroidHelper : public plat::HostReceiver {
 public:
  // Set by the no-ad answer; false at process start.
  static bool m_isNoAd;

  void AdCompleteCallback();
  void AdIntCompleteCallback();
  void IntAdExtraParamsCallback(const std::string& info);
  void AdSkipCallback();
  void AdErrorCallback();
  void AdCloseCallback();
  void AdReadyCallback();
  void AdBuySucCallback();
  void AdNoAdCallback();

  Result ReceiveHostMessage(const std::string& method, const std::optional<std::string>& arg) override;
};

// Registers the scene type "AndroidHelper" (no fields). Idempotent.
void RegisterAndroidHelperComponent();
