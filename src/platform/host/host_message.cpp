/*
 * Turns calls into single JSON lines and answer lines into HostMessage values. Encoding maps each
 * argument to a one-key object whose key gives its kind; parsing checks the shape step by step and
 * gives up at the first mismatch with a sentence for the log. LogExcerpt shortens the outside text
 * quoted in those sentences and masks its control bytes.
 */
#include "platform/host/host_message.h"

#include <nlohmann/json.hpp>

namespace plat {

using nlohmann::json;

HostArg HostArg::Text(std::string s) {
  HostArg a;
  a.kind = Kind::Text;
  a.text = std::move(s);
  return a;
}
HostArg HostArg::Int(std::int32_t v) {
  HostArg a;
  a.kind = Kind::Int;
  a.integer = v;
  return a;
}
HostArg HostArg::Bool(bool v) {
  HostArg a;
  a.kind = Kind::Bool;
  a.boolean = v;
  return a;
}
HostArg HostArg::LongArray(std::vector<std::int64_t> v) {
  HostArg a;
  a.kind = Kind::LongArray;
  a.longs = std::move(v);
  return a;
}

std::string EncodeHostCall(const std::string& method, const HostArgs& args) {
  // Ordered, so that a line reads the way the protocol document shows it: "call" first.
  using ordered = nlohmann::ordered_json;
  // Starts as an array so that a call without arguments sends "args":[] rather than null.
  ordered list = ordered::array();
  for (const HostArg& a : args) {
    switch (a.kind) {
      case HostArg::Kind::Text: list.push_back({{"s", a.text}}); break;
      case HostArg::Kind::Int: list.push_back({{"i", a.integer}}); break;
      case HostArg::Kind::Bool: list.push_back({{"b", a.boolean}}); break;
      case HostArg::Kind::LongArray: list.push_back({{"l", a.longs}}); break;
    }
  }
  ordered call = {{"call", method}, {"args", std::move(list)}};
  // An indent of -1 puts everything on one line, and line breaks inside texts are escaped, so one
  // call stays one line.
  return call.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

std::optional<HostMessage> ParseHostMessage(std::string_view line, std::string* error) {
  auto fail = [&](std::string what) -> std::optional<HostMessage> {
    if (error) *error = std::move(what);
    return std::nullopt;
  };
  json j = json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return fail("not JSON: " + LogExcerpt(line));
  if (!j.is_object()) return fail("not a JSON object: " + LogExcerpt(line));
  HostMessage m;
  auto method = j.find("method");
  if (method == j.end() || !method->is_string() || method->get_ref<const std::string&>().empty())
    return fail("answer without a \"method\" text: " + LogExcerpt(line));
  m.method = method->get<std::string>();
  if (auto obj = j.find("object"); obj != j.end()) {
    if (!obj->is_string()) return fail("\"object\" of " + LogExcerpt(m.method, 60) + " must be a text");
    m.object = obj->get<std::string>();
  }
  // Without "arg" the optional stays unset, while "arg":"" stores an empty text; a JSON null is
  // refused like other non-texts.
  if (auto arg = j.find("arg"); arg != j.end()) {
    if (!arg->is_string()) return fail("\"arg\" of " + LogExcerpt(m.method, 60) + " must be a text");
    m.arg = arg->get<std::string>();
  }
  return m;
}

std::string LogExcerpt(std::string_view text, std::size_t maxBytes) {
  std::string out;
  std::size_t n = std::min(text.size(), maxBytes);
  out.reserve(n + 3);
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, because where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the
    // < 0x20 test and turn into '?'.
    unsigned char c = static_cast<unsigned char>(text[i]);
    out.push_back(c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c));
  }
  // A 130-byte text at the default limit gives 120 bytes plus the dots, 123 in all.
  if (text.size() > maxBytes) out += "...";
  return out;
}

}  // namespace plat
