// The debug log: plain text lines, as the game writes them (several in Chinese). Lines go to
// stderr unless a sink is installed; the headless driver and tests install their own sinks.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

void Log(std::string_view line);

// Replaces the sink; returns the previous one. An empty function restores stderr.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

// Logs at most `perWindow` lines in each window of time and counts the rest, for lines whose
// number an outsider decides (a host answering in a loop must not fill the disk with the log).
// The count of held-back lines is logged when the next window opens and when this is destroyed.
class LogLimiter {
 public:
  explicit LogLimiter(std::string what, int perWindow = 20, std::chrono::milliseconds window = std::chrono::seconds(10));
  ~LogLimiter();
  LogLimiter(const LogLimiter&) = delete;
  LogLimiter& operator=(const LogLimiter&) = delete;

  void Log(std::string_view line);
  long Dropped() const { return dropped_; }  // held back in the current window

 private:
  void ReportDropped();

  std::string what_;
  int perWindow_;
  std::chrono::milliseconds window_;
  std::chrono::steady_clock::time_point windowStart_{};
  int inWindow_ = 0;
  long dropped_ = 0;
};

// Installs a sink for the lifetime of the object (tests).
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  const std::string& Text() const { return text_; }  // every line, each ending in '\n'
  bool Contains(std::string_view s) const { return text_.find(s) != std::string::npos; }
  int CountLines(std::string_view exact) const;

 private:
  std::string text_;
  LogSink previous_;
};

}  // namespace plat
