// The pipe backend: a host process on the other end of two pipes, one JSON line per message.
//
// The process is `/bin/sh -c COMMAND`; the command comes from the user's own command line
// (--host pipe:COMMAND), so running it through the shell is what they asked for. Its stderr is
// ours. Both of our pipe ends are non-blocking: a host that answers slowly never stalls a frame,
// and a host that stops reading gets its calls queued (up to kMaxBacklog bytes) and is then
// given up on. SIGPIPE is ignored for the whole process once this backend exists, so a host
// that exits turns into a failed write that we handle, not a killed game.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/host/host_bridge.h"

namespace plat {

class PipeHostBackend : public HostBackend {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;       // longer answers are dropped
  static constexpr std::size_t kMaxBacklog = 1024 * 1024;  // unread calls before we give up
  // A host that writes without pause must not hold a frame forever; the rest waits for the next.
  static constexpr std::size_t kMaxReadPerPoll = 256 * 1024;
  // Answers taken per poll: a host that floods waits on its full pipe instead of the game
  // parsing (and logging, and saving) hundreds of thousands of lines in one frame.
  static constexpr std::size_t kMaxLinesPerPoll = 64;
  // On exit: how long the host has to leave after its stdin closes, and after SIGTERM, before
  // its process group is killed.
  static constexpr std::chrono::milliseconds kQuitWait{100};
  static constexpr std::chrono::milliseconds kTermGrace{500};

  explicit PipeHostBackend(std::string command);
  ~PipeHostBackend() override;

  PlatformId Platform() const override { return PlatformId::Android; }
  void Send(const std::string& line) override;
  void Poll(std::vector<std::string>& lines) override;
  bool WaitReadable(int ms) override;

  bool Dead() const { return dead_; }
  // The shell's pid, which is also the id of the host's process group; -1 when it did not start.
  pid_t ProcessGroup() const { return pid_; }

 private:
  void Flush();
  void ReadAvailable(std::vector<std::string>& lines);
  // Moves up to `max` complete lines out of raw_; returns how many it consumed.
  std::size_t SplitLines(std::vector<std::string>& lines, std::size_t max);
  void TakeLine(std::string_view line, std::vector<std::string>& lines);
  void LogDroppedLongLine();
  // Stops sending for good. Answers already on their way are still read (a host that answered
  // and then quit was right to answer) unless stopListening, or until its output ends.
  void GoSilent(const std::string& why, bool stopListening = false);

  std::string command_;
  pid_t pid_ = -1;
  int toHost_ = -1;    // the host's stdin
  int fromHost_ = -1;  // the host's stdout
  std::string out_;    // calls not yet written
  std::string raw_;    // bytes read and not yet taken as lines (at most one partial line once split)
  bool skippingLongLine_ = false;
  LogLimiter longLines_{"host"};
  bool dead_ = false;
};

}  // namespace plat
