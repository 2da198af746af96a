// The browser's host backend: a JavaScript host object installed by the page that embeds the
// game, spoken to with the same JSON lines as a pipe host (docs/host-protocol.md).
//
//   window.snarlixHost = { call(line) { ... } };   // before the game's script runs
//   snarlixAnswer('{"method":"AdCompleteCallback"}');  // any time later, from anywhere
//
// Each call is one line of text, exactly what a pipe host reads; each answer is one line (or an
// object, which is turned into its JSON text), exactly what a pipe host writes. Answers are
// queued by the page and delivered between frames, never inside a call. A host object whose
// call() throws is given up on: one log line, then silence, as with a pipe host that exits.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/host/host_bridge.h"

namespace plat {

class JsHostBackend : public HostBackend {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;  // longer answers are dropped, as from a pipe
  // A page answering faster is read over the following frames, as a pipe host is.
  static constexpr int kMaxAnswersPerPoll = 64;

  JsHostBackend();
  PlatformId Platform() const override { return PlatformId::Android; }
  void Send(const std::string& line) override;
  void Poll(std::vector<std::string>& lines) override;

  // Whether the page has installed a host object (window.snarlixHost with a call function).
  static bool PageHasHost();

 private:
  bool silent_ = false;
  LogLimiter longAnswers_{"host"};  // a page may send long answers in a loop
};

}  // namespace plat
