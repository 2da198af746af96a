// snarlix-testhost: plays the host activity for the game's pipe backend.
//
// Reads one call per line on stdin ({"call":"showRwAd","args":[...]}), appends each line as it
// came to the --log file, and answers on stdout by the rules it was given:
//
//   snarlix-testhost [--log FILE] [--script FILE] [--exit-after N] [RULE...]
//
// A RULE (one per argument, or one per line of the script; '#' starts a comment) is
//   METHOD ANSWER [arg=TEXT] [object=NAME] [after-calls=N] [after-ms=N] [times=N|twice]
//   METHOD never
//   METHOD raw=LINE
// ANSWER is a receiver method (AdCompleteCallback, AdCloseCallback, AdErrorCallback,
// AdNoAdCallback, IntAdExtraParamsCallback, ...). The rule fires on the after-calls'th call of
// METHOD (default the first) and every later one, sends its answer `times` times (default 1),
// each after-ms milliseconds after the call (default at once). arg= gives the answer's text;
// object= addresses another scene object; raw= sends LINE exactly as written (for testing bad
// input). Values may be double-quoted to hold spaces. Several rules for one method all fire,
// in the order given. A method without a rule, or with `never`, gets no answer.
// --exit-after N makes the host quit after its N'th call (a host that goes away).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;

struct Rule {
  std::string method;
  std::string answer;  // receiver method; empty for never / raw
  std::optional<std::string> arg;
  std::string object;
  std::string raw;
  int afterCalls = 1;
  int afterMs = 0;
  int times = 1;
  bool never = false;
};

struct Scheduled {
  Clock::time_point due;
  std::string line;
};

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "snarlix-testhost: %s\n", why.c_str());
  std::exit(64);
}

// Splits at blanks; a double-quoted stretch keeps its blanks (the quotes are dropped).
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur.push_back(c);
      any = true;
    }
  }
  if (quoted) Die("unclosed quote in rule: " + text);
  if (any) out.push_back(cur);
  return out;
}

int Number(const std::string& key, const std::string& value) {
  char* end = nullptr;
  long v = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end || v < 0 || v > 1000000) Die(key + " wants a whole number, got \"" + value + "\"");
  return static_cast<int>(v);
}

Rule ParseRule(const std::string& text) {
  auto t = Tokens(text);
  if (t.size() < 2) Die("a rule is METHOD ANSWER [options] or METHOD never: \"" + text + "\"");
  Rule r;
  r.method = t[0];
  std::size_t i = 1;
  if (t[1] == "never") {
    r.never = true;
    i = 2;
  } else if (t[1].find('=') == std::string::npos) {
    r.answer = t[1];
    i = 2;
  }
  for (; i < t.size(); ++i) {
    const std::string& o = t[i];
    if (o == "twice") {
      r.times = 2;
      continue;
    }
    auto eq = o.find('=');
    if (eq == std::string::npos) Die("unknown word \"" + o + "\" in rule: " + text);
    std::string key = o.substr(0, eq), value = o.substr(eq + 1);
    if (key == "arg") r.arg = value;
    else if (key == "object") r.object = value;
    else if (key == "raw") r.raw = value;
    else if (key == "after-calls") r.afterCalls = Number(key, value);
    else if (key == "after-ms") r.afterMs = Number(key, value);
    else if (key == "times") r.times = Number(key, value);
    else Die("unknown option \"" + key + "\" in rule: " + text);
  }
  if (!r.never && r.answer.empty() && r.raw.empty()) Die("rule without an answer: " + text);
  return r;
}

std::string AnswerLine(const Rule& r) {
  if (!r.raw.empty()) return r.raw;
  nlohmann::ordered_json j;
  if (!r.object.empty()) j["object"] = r.object;
  j["method"] = r.answer;
  if (r.arg) j["arg"] = *r.arg;
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Write(const std::string& line) {
  std::string out = line + "\n";
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Rule> rules;
  std::ofstream log;
  long exitAfter = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Die(a + " needs a value");
      return argv[++i];
    };
    if (a == "--log") {
      log.open(value(), std::ios::app);
      if (!log) Die("cannot open the log file");
    } else if (a == "--script") {
      std::string path = value();
      std::ifstream in(path);
      if (!in) Die("cannot read " + path);
      std::string line;
      while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        rules.push_back(ParseRule(line));
      }
    } else if (a == "--exit-after") {
      exitAfter = Number(a, value());
    } else if (a == "--help") {
      std::puts("usage: snarlix-testhost [--log FILE] [--script FILE] [--exit-after N] [RULE...]");
      return 0;
    } else {
      rules.push_back(ParseRule(a));
    }
  }

  std::map<std::string, int> calls;
  std::vector<Scheduled> scheduled;
  std::string buffer;
  long total = 0;
  char chunk[4096];
  bool inputOpen = true;
  for (;;) {
    // Send what is due, then wait for the next call or the next due answer.
    auto now = Clock::now();
    int timeout = -1;
    for (auto it = scheduled.begin(); it != scheduled.end();) {
      if (it->due <= now) {
        Write(it->line);
        it = scheduled.erase(it);
        continue;
      }
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now).count() + 1;
      if (timeout < 0 || ms < timeout) timeout = static_cast<int>(ms);
      ++it;
    }
    if (!inputOpen) {
      // The game closed our input: answers already promised still go out, then we are done.
      if (scheduled.empty()) return 0;
      ::poll(nullptr, 0, timeout);
      continue;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int rc = ::poll(&p, 1, timeout);
    if (rc <= 0) continue;  // a due answer, or EINTR
    ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
      inputOpen = false;
      continue;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      if (log.is_open()) log << line << '\n' << std::flush;
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded() || !j.is_object() || !j.contains("call") || !j["call"].is_string()) {
        std::fprintf(stderr, "snarlix-testhost: not a call: %s\n", line.c_str());
        continue;
      }
      std::string method = j["call"].get<std::string>();
      int count = ++calls[method];
      for (const Rule& r : rules) {
        if (r.method != method || r.never || count < r.afterCalls) continue;
        for (int k = 0; k < r.times; ++k) {
          if (r.afterMs == 0) Write(AnswerLine(r));
          else scheduled.push_back({Clock::now() + std::chrono::milliseconds(r.afterMs), AnswerLine(r)});
        }
      }
      if (exitAfter >= 0 && ++total >= exitAfter) return 0;
    }
  }
}
