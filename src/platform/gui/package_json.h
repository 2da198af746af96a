// Internal to the toolkit: strict reading of package JSON. Every read names its field, and an
// object whose fields were not all read is rejected, so typos in a package fail at load.
#pragma once

#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/fatal.h"
#include "platform/gui/gobject.h"
#include "platform/gui/widgets.h"

namespace plat::gui::pkgjson {

using nlohmann::json;

// Says where in a package an error lies; empty parts are left out of the message. With pkg "Lumo",
// com "Main", obj "ok" and field "size" it reads: UI package Lumo: component Main, object ok:
// field "size": and then the message.
struct Ctx {
  std::string pkg, com, obj;
  [[noreturn]] void Fail(const std::string& field, const std::string& msg) const {
    std::string where = "UI package " + pkg;
    if (!com.empty()) where += ": component " + com;
    if (!obj.empty()) where += ", object " + obj;
    if (!field.empty()) where += ": field \"" + field + "\"";
    throw DataError(where + ": " + msg);
  }
};

// Reads the fields of one JSON object and rejects any it did not read (typos show up at load).
class Fields {
 public:
  // Keeps references to both the JSON and the context, so they must outlive the reader.
  Fields(const json& j, const Ctx& ctx, const std::string& what) : j_(j), ctx_(ctx) {
    if (!j.is_object()) ctx.Fail(what, "expected an object");
  }
  // Does not mark the key as read: a field that is only tested with Has still fails in Finish.
  bool Has(const char* key) const { return j_.contains(key); }
  // The typed readers below go through here, which is what records a key as known. The pointer is
  // null when the key is absent.
  const json* Get(const char* key) {
    auto it = j_.find(key);
    if (it == j_.end()) return nullptr;
    used_.insert(key);
    return &*it;
  }
  std::string Str(const char* key, std::string def = "") {
    auto* v = Get(key);
    if (!v) return def;
    // An explicit JSON null counts as present and fails here instead of yielding the default.
    if (!v->is_string()) ctx_.Fail(key, "expected a string");
    return v->get<std::string>();
  }
  double Num(const char* key, double def) {
    auto* v = Get(key);
    if (!v) return def;
    return Number(*v, key);
  }
  float F(const char* key, float def) { return Float(Num(key, def), key); }
  int Int(const char* key, int def) {
    double d = Num(key, def);
    // 3.0 is accepted and 2.5 is not. The limit of a million keeps the cast to int in range.
    if (d != std::floor(d) || std::abs(d) > 1e6) ctx_.Fail(key, "expected a whole number");
    return static_cast<int>(d);
  }
  bool Bool(const char* key, bool def) {
    auto* v = Get(key);
    if (!v) return def;
    if (!v->is_boolean()) ctx_.Fail(key, "expected true or false");
    return v->get<bool>();
  }
  glm::vec2 Vec2(const char* key, glm::vec2 def) {
    auto* v = Get(key);
    if (!v) return def;
    return Vec2Of(*v, key);
  }
  Rgba Color(const char* key, Rgba def) {
    auto* v = Get(key);
    if (!v) return def;
    return ColorOf(*v, key);
  }
  // Matches names exactly, including case. A value that is not a string falls through to the same
  // error, which lists the accepted names. Fail does not return, so no return is needed at the
  // end.
  template <class E>
  E Enum(const char* key, E def, std::initializer_list<std::pair<const char*, E>> names) {
    auto* v = Get(key);
    if (!v) return def;
    if (v->is_string()) {
      for (auto& [n, e] : names) {
        if (v->get<std::string>() == n) return e;
      }
    }
    std::string all;
    for (auto& [n, e] : names) all += std::string(all.empty() ? "" : ", ") + n;
    ctx_.Fail(key, "expected one of " + all);
  }
  // Call after the last read; the destructor does not do it, so a reader without this call lets
  // unknown fields pass.
  void Finish() {
    for (auto& [k, v] : j_.items()) {
      if (!used_.count(k)) ctx_.Fail(k, "unknown field");
    }
  }
  // Lists every key in the object, whether read or not, and marks none as read.
  std::set<std::string> Keys() const {
    std::set<std::string> out;
    for (auto& [k, v] : j_.items()) out.insert(k);
    return out;
  }

  // A float of a number already read; converting one out of a float's range is undefined.
  float Float(double d, const std::string& key) const {
    // 1e39 is a valid double but exceeds FLT_MAX, so it is refused.
    if (std::fabs(d) > FLT_MAX) ctx_.Fail(key, "expected a number a float can hold");
    return static_cast<float>(d);
  }
  double Number(const json& v, const std::string& key) const {
    if (!v.is_number()) ctx_.Fail(key, "expected a number");
    double d = v.get<double>();
    // NaN has to be stopped here, as it would pass the comparison in Float.
    if (!std::isfinite(d)) ctx_.Fail(key, "expected a finite number");
    return d;
  }
  glm::vec2 Vec2Of(const json& v, const std::string& key) const {
    if (!v.is_array() || v.size() != 2) ctx_.Fail(key, "expected [x, y]");
    return {Float(Number(v[0], key), key), Float(Number(v[1], key), key)};
  }
  Rgba ColorOf(const json& v, const std::string& key) const {
    if (v.is_string()) {
      std::string s = v.get<std::string>();
      auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
      };
      if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
        float ch[4] = {1, 1, 1, 1};
        bool ok = true;
        // For "#FF8000", i = 0 gives 255 / 255 = 1, i = 2 gives 128 / 255, about 0.5, and i = 4
        // gives 0. The loop ends at i = 6, leaving alpha at its preset 1.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
          int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
          // The channel computed from a bad digit is never returned, since ok sends control to the
          // error at the end.
          if (hi < 0 || lo < 0) ok = false;
          ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (ok) return {ch[0], ch[1], ch[2], ch[3]};
      }
    } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
      float ch[4] = {1, 1, 1, 1};
      // Numbers outside 0..1 are clamped, not rejected: [2, 0, 0] reads as full red.
      for (std::size_t i = 0; i < v.size(); ++i) ch[i] = std::clamp(static_cast<float>(Number(v[i], key)), 0.0f, 1.0f);
      return {ch[0], ch[1], ch[2], ch[3]};
    }
    ctx_.Fail(key, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] in 0..1");
  }
  // Lets ReadTextStyle report errors and open nested readers with the same context.
  const Ctx& C() const { return ctx_; }

 private:
  const json& j_;
  const Ctx& ctx_;
  std::set<std::string> used_;
};

ShapeStyle ParseShape(const json& j, const Ctx& ctx, const std::string& what);
// Text fields read either at the object's own level (text objects) or inside "titleStyle".
void ReadTextStyle(Fields& f, TextStyle& s);
TextStyle ParseTextStyle(const json& j, const Ctx& ctx, const char* what, TextStyle base);
// A package-relative path that stays inside the package folder.
bool SafeRelative(const std::string& p);

}  // namespace plat::gui::pkgjson
