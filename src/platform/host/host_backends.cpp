// The host texts of a native build: sim, ios and pipe:COMMAND (the browser's are in
// web_host_backend.cpp).
#include <stdexcept>

#include "platform/host/host_bridge.h"
#include "platform/host/pipe_backend.h"

namespace plat {

std::unique_ptr<HostBackend> MakeHostBackend(const std::string& host) {
  if (host == "sim") return std::make_unique<SilentHostBackend>(PlatformId::Desktop);
  if (host == "ios") return std::make_unique<SilentHostBackend>(PlatformId::IOS);
  if (host.rfind("pipe:", 0) == 0) {
    std::string command = host.substr(5);
    if (command.empty()) throw std::invalid_argument("--host pipe: needs a command after the colon");
    return std::make_unique<PipeHostBackend>(std::move(command));
  }
  throw std::invalid_argument("--host must be sim, ios or pipe:COMMAND (got \"" + host + "\")");
}

}  // namespace plat
