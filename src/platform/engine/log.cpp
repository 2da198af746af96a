/*
 * Sends each line to the installed sink, or to stderr when there is none. LogLimiter passes lines
 * on to the same place within a budget per time window, while ScopedLogCapture swaps in a sink
 * that collects text and puts the previous one back when destroyed.
 */
#include "platform/engine/log.h"

#include <cstdio>

namespace plat {

namespace {
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void Log(std::string_view line) {
  auto& sink = Sink();
  if (sink) {
    sink(line);
    return;
  }
  // A string_view need not end in a zero byte, so its length is passed as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink SetLogSink(LogSink sink) {
  auto prev = std::move(Sink());
  Sink() = std::move(sink);
  return prev;
}

LogLimiter::LogLimiter(std::string what, int perWindow, std::chrono::milliseconds window)
    : what_(std::move(what)), perWindow_(perWindow), window_(window) {}

LogLimiter::~LogLimiter() { ReportDropped(); }

void LogLimiter::Log(std::string_view line) {
  auto now = std::chrono::steady_clock::now();
  // With 20 lines per 10 seconds, a burst of 25 logs 20 and holds back 5; the first line after the
  // window reports them.
  if (inWindow_ == 0 || now - windowStart_ >= window_) {
    ReportDropped();
    windowStart_ = now;
    inWindow_ = 0;
  }
  if (inWindow_ < perWindow_) {
    ++inWindow_;
    // Unqualified, Log would call this method again.
    plat::Log(line);
  } else {
    ++dropped_;
  }
}

void LogLimiter::ReportDropped() {
  if (dropped_ == 0) return;
  plat::Log(what_ + ": " + std::to_string(dropped_) + " more lines like these were not logged");
  dropped_ = 0;
}

ScopedLogCapture::ScopedLogCapture() {
  previous_ = SetLogSink([this](std::string_view l) {
    text_.append(l);
    text_.push_back('\n');
  });
}

// Nested captures must end in reverse order, as each restores the sink it replaced.
ScopedLogCapture::~ScopedLogCapture() { SetLogSink(std::move(previous_)); }

int ScopedLogCapture::CountLines(std::string_view exact) const {
  int n = 0;
  std::size_t pos = 0;
  while (pos < text_.size()) {
    auto end = text_.find('\n', pos);
    if (end == std::string::npos) end = text_.size();
    if (std::string_view(text_).substr(pos, end - pos) == exact) ++n;
    pos = end + 1;
  }
  return n;
}

}  // namespace plat
