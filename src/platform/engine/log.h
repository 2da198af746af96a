// The debug log: plain text lines, as the game writes them (several in Chinese). Lines go to
// stderr unless a sink is installed; the headless driver and tests install their own sinks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

void Log(std::string_view line);

// Replaces the sink; returns the previous one. An empty function restores stderr.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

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
