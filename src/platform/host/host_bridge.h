// The host bridge: how the game asks its host activity for ads, analytics and vibration, and how
// the host's answers come back.
//
// Calls go out at once (one-way; nothing is returned). Answers are collected without blocking
// and delivered on the main thread by DeliverPending(), which the runtime calls once per frame
// before the scene's Update: each answer is dispatched to the HostReceiver component of the
// scene object it names. Bad answers (not JSON, no such object or method, a wrong argument)
// change nothing and cost one log line each, up to a rate limit (a host in a loop would fill the
// disk): past it they are counted, and the count is logged.
//
// Backends, chosen by a text (the --host option):
//   "sim"           the default: the game runs as a desktop build; calls go nowhere
//   "ios"           platform id IOS; calls go nowhere and nothing ever answers
//   "pipe:COMMAND"  platform id Android; starts `/bin/sh -c COMMAND` (the command is the user's
//                   own, from their command line) and speaks JSON lines over its stdin/stdout.
//                   When that process exits or stops reading, the bridge says so once and goes
//                   silent, as on iOS.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/current_instance.h"
#include "platform/engine/engine.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/host/host_message.h"

namespace plat {

class HostBackend {
 public:
  virtual ~HostBackend() = default;
  virtual PlatformId Platform() const = 0;
  // Sends one encoded call line (without the newline). Must not block and must not throw.
  virtual void Send(const std::string& line) = 0;
  // Appends the complete answer lines that have arrived since the last poll. Must not block.
  virtual void Poll(std::vector<std::string>& lines) = 0;
  // Waits up to `ms` milliseconds for an answer to arrive (tests, scripts); false on timeout or
  // when this backend never answers.
  virtual bool WaitReadable(int /*ms*/) { return false; }
};

// "sim" or "ios": no host on the other side.
class SilentHostBackend : public HostBackend {
 public:
  explicit SilentHostBackend(PlatformId platform) : platform_(platform) {}
  PlatformId Platform() const override { return platform_; }
  void Send(const std::string&) override {}
  void Poll(std::vector<std::string>&) override {}

 private:
  PlatformId platform_;
};

struct HostBridgeDef {
  std::string host = "sim";                       // sim | ios | pipe:COMMAND
  std::string defaultReceiver = "AndroidHelper";  // answers without "object" go here
};

class HostBridge {
 public:
  // Throws std::invalid_argument for a host text that is none of the three forms.
  explicit HostBridge(const HostBridgeDef& def = {});
  HostBridge(std::unique_ptr<HostBackend> backend, std::string defaultReceiver = "AndroidHelper");
  ~HostBridge();
  HostBridge(const HostBridge&) = delete;
  HostBridge& operator=(const HostBridge&) = delete;

  // The bridge made last and not yet destroyed. Asserts when there is none.
  static HostBridge& Current();
  static bool HasCurrent();

  // The platform the game runs as with this backend; the runtime gives it to the Engine.
  PlatformId Platform() const { return backend_->Platform(); }

  // Calls a host method. Raises OnCall first (the headless driver prints it; tests assert on it).
  void Call(const std::string& method, const HostArgs& args = {});
  Event<const std::string&, const HostArgs&> OnCall;

  // Queues an answer line as if the host had sent it (the driver's `host METHOD [ARG]`).
  void Receive(std::string_view line);
  void Post(HostMessage message);

  // Collects the backend's answers and delivers every answer queued before this call, in order.
  // Answers queued while handlers run wait for the next frame. Returns how many were delivered.
  int DeliverPending();
  std::size_t PendingCount() const { return pending_.size(); }

  // Blocks up to `ms` for the host to answer (tests and scripts only; the game never waits).
  bool WaitForAnswer(int ms);

 private:
  void Dispatch(const HostMessage& m);

  std::unique_ptr<HostBackend> backend_;
  std::string defaultReceiver_;
  std::deque<HostMessage> pending_;
  std::vector<std::string> lines_;  // reused between polls
  LogLimiter limiter_{"host"};
  CurrentInstance<HostBridge> current_{this};  // last: current once built, until torn down
};

// Makes the backend for a host text; throws std::invalid_argument for anything else.
std::unique_ptr<HostBackend> MakeHostBackend(const std::string& host);

}  // namespace plat
