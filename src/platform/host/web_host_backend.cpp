#include "platform/host/web_host_backend.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace plat {

namespace {

// The page's answers wait here until the next frame collects them; answers sent before the game
// has started wait as well.
EM_JS(void, snarlix_host_listen, (), {
  const queue = Module['snarlixHostAnswers'] = Module['snarlixHostAnswers'] || [];
  globalThis['snarlixAnswer'] = (answer) => queue.push(typeof answer === 'string' ? answer : JSON.stringify(answer));
});

EM_JS(int, snarlix_host_installed, (), {
  const host = globalThis['snarlixHost'];
  return host && typeof host.call === 'function' ? 1 : 0;
});

// Empty text when the call went through, else why it did not. malloc'ed.
EM_JS(char*, snarlix_host_call, (const char* line), {
  let problem = "";
  try {
    globalThis['snarlixHost'].call(UTF8ToString(line));
  } catch (e) {
    problem = String(e && e.message ? e.message : e) || 'an exception';
  }
  const size = lengthBytesUTF8(problem) + 1;
  const out = _malloc(size);
  stringToUTF8(problem, out, size);
  return out;
});

// The oldest queued answers, at most `max`, as a JSON array of strings, or nullptr when there
// are none. malloc'ed.
EM_JS(char*, snarlix_host_take_answers, (int max), {
  const queue = Module['snarlixHostAnswers'];
  if (!queue || queue.length === 0) return 0;
  const text = JSON.stringify(queue.splice(0, max).map(String));
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

std::string TakeText(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

}  // namespace

bool JsHostBackend::PageHasHost() { return snarlix_host_installed() != 0; }

JsHostBackend::JsHostBackend() {
  snarlix_host_listen();
  if (!PageHasHost()) throw std::invalid_argument("--host js needs a host object installed as window.snarlixHost");
}

void JsHostBackend::Send(const std::string& line) {
  if (silent_) return;
  std::string problem = TakeText(snarlix_host_call(line.c_str()));
  if (problem.empty()) return;
  silent_ = true;
  Log("host: the page's host object failed (" + LogExcerpt(problem, 120) + "); no more calls go to it");
}

void JsHostBackend::Poll(std::vector<std::string>& lines) {
  char* text = snarlix_host_take_answers(kMaxAnswersPerPoll);
  if (!text) return;
  auto answers = nlohmann::json::parse(TakeText(text), nullptr, false);
  if (!answers.is_array()) return;
  for (const auto& a : answers) {
    if (!a.is_string()) continue;
    auto s = a.get<std::string>();
    if (s.size() > kMaxLine) {
      longAnswers_.Log("host: an answer longer than " + std::to_string(kMaxLine) + " bytes was dropped");
      continue;
    }
    // One answer is one line; a page that sends several at once is read as a pipe host would be.
    std::size_t start = 0;
    while (start <= s.size()) {
      std::size_t end = s.find('\n', start);
      std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (part.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(std::move(part));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
}

// The host texts of the browser build: sim, ios, and js (the page's host object).
std::unique_ptr<HostBackend> MakeHostBackend(const std::string& host) {
  if (host == "sim") return std::make_unique<SilentHostBackend>(PlatformId::Desktop);
  if (host == "ios") return std::make_unique<SilentHostBackend>(PlatformId::IOS);
  if (host == "js") return std::make_unique<JsHostBackend>();
  throw std::invalid_argument("host must be sim, ios or js (got \"" + host + "\")");
}

}  // namespace plat
