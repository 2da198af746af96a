/*
 * Loads a table of UI texts from JSON and answers lookups by key and language. Parse checks in a
 * fixed order (file shape, authored language, language list, then one row per key), because each
 * row is checked against the language list. The first problem throws a DataError, so a caller gets
 * a complete table or none. The rows in texts_ share their index with languages_, the authored
 * language at 0, and Find depends on that. Placeholders judges texts strictly at load, while
 * Format fills them in later and leaves whatever it cannot match.
 */
#include "platform/gui/string_table.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/fatal.h"

namespace plat::gui {

using nlohmann::json;

namespace {

// Ends in a throw; [[noreturn]] tells callers that code after a failed check is not reached. An
// empty field drops the middle part of the message, leaving just where and msg.
[[noreturn]] void Fail(const std::string& where, const std::string& field, const std::string& msg) {
  throw DataError(where + (field.empty() ? "" : ": field \"" + field + "\"") + ": " + msg);
}

// The set sorts and drops repeats for the message only: {1, 0, 1} prints as {0}, {1}. ReadTextRow
// compares the full lists.
std::string Describe(const std::vector<int>& ph) {
  if (ph.empty()) return "none";
  std::set<int> s(ph.begin(), ph.end());
  std::string out;
  for (int p : s) out += (out.empty() ? "{" : ", {") + std::to_string(p) + "}";
  return out;
}

}  // namespace

std::vector<int> StringTable::Placeholders(std::string_view text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '}') {
      out.push_back(-1);  // a closing brace that closes nothing
      continue;
    }
    if (text[i] != '{') continue;
    // The scan stops after three digits, which keeps n at 999 or less. "{12}" at i = 0 leaves j at
    // 3 and n at 12; "{}", "{a}" and "{1234}" fail the test below.
    std::size_t j = i + 1;
    int n = 0;
    while (j < text.size() && j < i + 4 && text[j] >= '0' && text[j] <= '9') n = n * 10 + (text[j++] - '0');
    if (j == i + 1 || j >= text.size() || text[j] != '}') {
      // i stays on the opening brace, so the scan goes on inside it and the closing brace of "{a}"
      // adds a second -1.
      out.push_back(-1);
      continue;
    }
    out.push_back(n);
    i = j;
  }
  return out;
}

std::string StringTable::Format(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      std::size_t j = i + 1;
      std::size_t n = 0;
      while (j < text.size() && j < i + 4 && text[j] >= '0' && text[j] <= '9') n = n * 10 + static_cast<std::size_t>(text[j++] - '0');
      // Arguments go straight to the output and are not scanned again, so an argument that itself
      // contains "{0}" appears literally.
      if (j > i + 1 && j < text.size() && text[j] == '}' && n < args.size()) {
        out += args[n];
        i = j;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

namespace {

json ParseTableJson(std::string_view text, const std::string& where) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    std::string msg = e.what();
    // Keeps the error on one line even when the parser's message has line breaks.
    std::replace(msg.begin(), msg.end(), '\n', ' ');
    Fail(where, "", "broken JSON: " + msg);
  }
  if (!j.is_object()) Fail(where, "", "expected an object");
  for (auto& [k, v] : j.items()) {
    // A misspelled field name stops the load here instead of being ignored.
    if (k != "authored" && k != "languages" && k != "texts") Fail(where, k, "unknown field");
  }
  return j;
}

// The authored language first, then the others in the file's order, each once.
std::vector<std::string> ReadLanguages(const json& j, const std::string& authored, const std::string& where) {
  if (!j.contains("languages") || !j["languages"].is_array()) Fail(where, "languages", "expected a list of language names");
  // Starting with the authored language puts it at index 0 whether or not the file lists it:
  // authored "en" with ["de", "en"] gives en, de.
  std::vector<std::string> languages{authored};
  for (auto& l : j["languages"]) {
    if (!l.is_string() || l.get<std::string>().empty()) Fail(where, "languages", "expected language names");
    auto name = l.get<std::string>();
    if (name == authored) continue;
    if (std::find(languages.begin(), languages.end(), name) != languages.end())
      Fail(where, "languages", "\"" + name + "\" listed twice");
    languages.push_back(name);
  }
  return languages;
}

// One key's texts in the order of `languages`: every listed language, no other, none empty, and
// the same placeholders as the authored text.
std::vector<std::string> ReadTextRow(const std::string& key, const json& entry, const std::vector<std::string>& languages,
                                     const std::string& where) {
  const std::string field = "texts." + key;
  if (key.empty()) Fail(where, "texts", "a key must not be empty");
  if (!entry.is_object()) Fail(where, field, "expected {language: text}");
  for (auto& [lang, v] : entry.items()) {
    if (std::find(languages.begin(), languages.end(), lang) == languages.end())
      Fail(where, field + "." + lang, "a language the table does not list");
  }
  std::vector<std::string> row;
  std::vector<int> authoredPh;
  for (const auto& lang : languages) {
    auto it = entry.find(lang);
    if (it == entry.end()) Fail(where, field + "." + lang, "missing");
    if (!it->is_string()) Fail(where, field + "." + lang, "expected text");
    auto s = it->get<std::string>();
    if (s.empty()) Fail(where, field + "." + lang, "empty");
    auto ph = StringTable::Placeholders(s);
    if (std::count(ph.begin(), ph.end(), -1) > 0) Fail(where, field + "." + lang, "a brace outside a {n} placeholder");
    // The row is empty only in the first pass, which is the authored language, so its placeholders
    // become the reference for the others.
    if (row.empty()) {
      authoredPh = ph;
    } else {
      // Sorted copies let a translation reorder values but not repeat or drop one: "{1} {0}"
      // matches "{0} {1}", while "{0} {0}" does not match "{0}".
      std::vector<int> a = authoredPh, b = ph;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      if (a != b)
        Fail(where, field + "." + lang,
             "placeholders " + Describe(ph) + " differ from the " + languages.front() + " text's " + Describe(authoredPh));
    }
    row.push_back(std::move(s));
  }
  return row;
}

}  // namespace

StringTable StringTable::Parse(std::string_view text, const std::string& where) {
  json j = ParseTableJson(text, where);
  StringTable t;
  if (!j.contains("authored") || !j["authored"].is_string() || j["authored"].get<std::string>().empty())
    Fail(where, "authored", "expected the name of the language the package is written in");
  t.authored_ = j["authored"].get<std::string>();
  t.languages_ = ReadLanguages(j, t.authored_, where);
  if (!j.contains("texts") || !j["texts"].is_object()) Fail(where, "texts", "expected {key: {language: text}}");
  for (auto& [key, entry] : j["texts"].items()) t.texts_[key] = ReadTextRow(key, entry, t.languages_, where);
  return t;
}

std::vector<std::string> StringTable::Keys() const {
  std::vector<std::string> out;
  for (auto& [k, v] : texts_) out.push_back(k);
  return out;
}

bool StringTable::Knows(const std::string& language) const {
  return std::find(languages_.begin(), languages_.end(), language) != languages_.end();
}

const std::string* StringTable::Find(const std::string& key, const std::string& language) const {
  auto it = texts_.find(key);
  if (it == texts_.end()) return nullptr;
  auto l = std::find(languages_.begin(), languages_.end(), language);
  std::size_t i = l == languages_.end() ? 0 : static_cast<std::size_t>(l - languages_.begin());
  // The index fits because ReadTextRow stores one text per entry of languages_, which holds at
  // least the authored one. The pointer aims into the table, so it must not outlive it.
  return &it->second[i];
}

}  // namespace plat::gui
