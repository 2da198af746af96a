// The wire format between the game and its host activity: one JSON object per line.
//
// A call, game to host:   {"call":"showRwAd","args":[{"s":"fh_video"}]}
//   argument kinds: {"s":text} {"i":32-bit integer} {"b":boolean} {"l":[64-bit integers]}
// An answer, host to game: {"object":"AndroidHelper","method":"AdCompleteCallback","arg":"text"}
//   "object" may be left out (the bridge's default receiver); "arg" only where the method takes one.
// docs/host-protocol.md is the full description for whoever writes a host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// One typed argument of a host call. The host method must take exactly these kinds, in order.
struct HostArg {
  enum class Kind { Text, Int, Bool, LongArray };
  Kind kind = Kind::Text;
  std::string text;
  std::int32_t integer = 0;
  bool boolean = false;
  std::vector<std::int64_t> longs;

  static HostArg Text(std::string s);
  static HostArg Int(std::int32_t v);
  static HostArg Bool(bool v);
  static HostArg LongArray(std::vector<std::int64_t> v);
  bool operator==(const HostArg&) const = default;
};
using HostArgs = std::vector<HostArg>;

struct HostMessage {
  std::string object;              // receiver scene object; empty: the bridge's default receiver
  std::string method;
  std::optional<std::string> arg;  // absent when the host sent none
  bool operator==(const HostMessage&) const = default;
};

// The line for a call, without the newline. Texts that are not valid UTF-8 have the bad bytes
// replaced, so a call never fails to encode.
std::string EncodeHostCall(const std::string& method, const HostArgs& args);

// Parses one answer line. On failure returns nullopt and sets *error to a sentence naming what
// is wrong (for the log); never throws.
std::optional<HostMessage> ParseHostMessage(std::string_view line, std::string* error);

// A short, printable excerpt of outside input for a log line (control bytes shown as '?').
std::string LogExcerpt(std::string_view text, std::size_t maxBytes = 120);

}  // namespace plat
