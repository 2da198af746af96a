#include "platform/host/pipe_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/engine/log.h"

extern char** environ;

namespace plat {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool SetNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

PipeHostBackend::PipeHostBackend(std::string command) : command_(std::move(command)) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2] = {-1, -1}, out[2] = {-1, -1};  // in: game -> host stdin, out: host stdout -> game
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    CloseFd(in[0]), CloseFd(in[1]), CloseFd(out[0]), CloseFd(out[1]);
    GoSilent(std::string("cannot make pipes: ") + std::strerror(errno));
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // Its own process group, so that stopping it also stops whatever its shell started.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attr, 0);
  // An ignored SIGPIPE would be inherited through exec; the host gets the ordinary default.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  char sh[] = "/bin/sh", dashC[] = "-c";
  std::string cmd = command_;
  char* argv[] = {sh, dashC, cmd.data(), nullptr};
  int rc = ::posix_spawn(&pid_, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  CloseFd(in[0]);
  CloseFd(out[1]);
  toHost_ = in[1];
  fromHost_ = out[0];
  if (rc != 0) {
    pid_ = -1;
    GoSilent(std::string("cannot start /bin/sh: ") + std::strerror(rc));
    return;
  }
  if (!SetNonBlocking(toHost_) || !SetNonBlocking(fromHost_)) GoSilent("cannot make the pipes non-blocking");
}

namespace {

// True once the shell has exited. WNOWAIT leaves it a zombie, so its pid (and with it the
// process group id) cannot be handed to an unrelated process before we signal the group.
bool ShellExited(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid == pid;
}

bool WaitShell(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ShellExited(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

PipeHostBackend::~PipeHostBackend() {
  // Closing its stdin is the host's cue to finish. Then the whole process group is told to stop
  // (a host's shell may have started helpers), given a grace period, and killed: no host, and
  // nothing a host started in its group, outlives the game, and no host can keep it from exiting.
  CloseFd(toHost_);
  CloseFd(fromHost_);
  if (pid_ <= 0) return;
  WaitShell(pid_, kQuitWait);
  ::kill(-pid_, SIGTERM);
  WaitShell(pid_, kTermGrace);
  ::kill(-pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void PipeHostBackend::GoSilent(const std::string& why, bool stopListening) {
  if (stopListening) CloseFd(fromHost_);
  if (dead_) return;
  dead_ = true;
  out_.clear();
  CloseFd(toHost_);
  Log("host: " + why + "; the bridge is silent from now on");
}

void PipeHostBackend::Send(const std::string& line) {
  if (dead_) return;
  out_ += line;
  out_ += '\n';
  Flush();
}

void PipeHostBackend::Flush() {
  while (!dead_ && !out_.empty()) {
    ssize_t n = ::write(toHost_, out_.data(), out_.size());
    if (n > 0) {
      out_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (out_.size() > kMaxBacklog) GoSilent("the host process has stopped reading its calls", /*stopListening=*/true);
      return;
    }
    GoSilent(n < 0 && errno == EPIPE ? std::string("the host process has gone (its input is closed)")
                                     : std::string("writing to the host failed: ") + std::strerror(errno));
  }
}

void PipeHostBackend::Poll(std::vector<std::string>& lines) {
  Flush();
  ReadAvailable(lines);
}

void PipeHostBackend::ReadAvailable(std::vector<std::string>& lines) {
  std::size_t taken = SplitLines(lines, kMaxLinesPerPoll);
  char buf[4096];
  for (std::size_t total = 0; fromHost_ >= 0 && taken < kMaxLinesPerPoll && total < kMaxReadPerPoll;) {
    ssize_t n = ::read(fromHost_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      GoSilent(n == 0 ? "the host process closed its output" : std::string("reading from the host failed: ") + std::strerror(errno),
               /*stopListening=*/true);
      break;
    }
    total += static_cast<std::size_t>(n);
    raw_.append(buf, static_cast<std::size_t>(n));
    taken += SplitLines(lines, kMaxLinesPerPoll - taken);
  }
  // End of its output: whatever it wrote last still counts, even without a newline, once the
  // complete lines before it have been taken.
  if (fromHost_ < 0 && taken < kMaxLinesPerPoll && raw_.find('\n') == std::string::npos) {
    if (!raw_.empty() && !skippingLongLine_) TakeLine(raw_, lines);
    raw_.clear();
  }
}

std::size_t PipeHostBackend::SplitLines(std::vector<std::string>& lines, std::size_t max) {
  std::size_t pos = 0, taken = 0;
  for (; taken < max; ++taken) {
    std::size_t nl = raw_.find('\n', pos);
    if (nl == std::string::npos) break;
    if (skippingLongLine_) {
      skippingLongLine_ = false;  // the end of a line already dropped
    } else if (nl - pos > kMaxLine) {
      LogDroppedLongLine();
    } else {
      TakeLine(std::string_view(raw_).substr(pos, nl - pos), lines);
    }
    pos = nl + 1;
  }
  raw_.erase(0, pos);
  if (raw_.find('\n') == std::string::npos && (skippingLongLine_ || raw_.size() > kMaxLine)) {
    if (!skippingLongLine_) LogDroppedLongLine();
    skippingLongLine_ = true;
    raw_.clear();
  }
  return taken;
}

void PipeHostBackend::LogDroppedLongLine() {
  longLines_.Log("host: an answer longer than " + std::to_string(kMaxLine) + " bytes was dropped");
}

void PipeHostBackend::TakeLine(std::string_view line, std::vector<std::string>& lines) {
  // Blank lines are a host's way of keeping a pipe warm; they are not answers.
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
  lines.emplace_back(line);
}

bool PipeHostBackend::WaitReadable(int ms) {
  if (raw_.find('\n') != std::string::npos) return true;  // lines held back by the per-poll limit
  if (fromHost_ < 0) return false;
  Flush();
  pollfd p{fromHost_, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, ms);
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

}  // namespace plat
