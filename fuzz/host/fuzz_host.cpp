// Whatever a host writes must end as an answer delivered or one log line, never a crash. Each
// input is split into lines the way the pipe backend splits them and every line goes through
// the parser and the bridge's delivery to a receiver that knows a few methods.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/host/host_bridge.h"
#include "platform/host/host_receiver.h"
#include "platform/scene/scene.h"

namespace {

struct Receiver : plat::HostReceiver {
  Result ReceiveHostMessage(const std::string& method, const std::optional<std::string>& arg) override {
    if (method == "IntAdExtraParamsCallback") return arg ? Result::Handled : Result::MissingArgument;
    return method == "AdCompleteCallback" ? Result::Handled : Result::UnknownMethod;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static plat::Engine engine;
  static plat::Scene scene;
  static bool ready = [] {
    plat::SetLogSink([](std::string_view) {});
    scene.CreateObject("AndroidHelper").AddComponent<Receiver>();
    return true;
  }();
  (void)ready;
  plat::HostBridge bridge(std::make_unique<plat::SilentHostBackend>(plat::PlatformId::Android));
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    std::size_t nl = input.find('\n');
    std::string error;
    (void)plat::ParseHostMessage(input.substr(0, nl), &error);
    bridge.Receive(input.substr(0, nl));
    if (nl == std::string_view::npos) break;
    input.remove_prefix(nl + 1);
  }
  bridge.DeliverPending();
  return 0;
}
