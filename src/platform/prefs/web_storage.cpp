// The browser's preference storage, part 2 (web_storage.js reads the database before main()):
// the page's IndexedDB database "snarlix", object store "prefs", one record per key, the value a
// number (an integer preference) or a string (a text preference).
//
// Writes go out at once, each change (or each transaction's changes) in one IndexedDB
// transaction with strict durability that is committed straight away, so a reload or a closed
// tab right after a win keeps the win. IndexedDB answers later, never during the call: Write
// returns true when the browser took the transaction; should the browser then refuse it (storage
// full, the database deleted under us), one log line says so and later writes keep trying.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/prefs/prefs_storage.h"

namespace plat {

namespace {

using json = nlohmann::json;

// What web_storage.js found: {"entries":[[key, value], ...]} or {"error":"why"}. malloc'ed.
EM_JS(char*, snarlix_prefs_loaded, (), {
  const state = Module['snarlixPrefs'] || {error : 'the database was not read before start-up'};
  const text = JSON.stringify(state.error !== undefined ? {error : state.error} : {entries : state.entries});
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// Puts a batch [[key, value-or-null], ...] in one transaction; 0 when the browser refused it at
// once (the database is gone).
EM_JS(int, snarlix_prefs_write, (const char* batchJson), {
  const state = Module['snarlixPrefs'];
  const batch = JSON.parse(UTF8ToString(batchJson));
  const report = (what, error) => {
    if (state.reported) return;
    state.reported = true;
    console.warn('Preferences: the browser did not save ' + what + ' (' + (error ? error.name : 'aborted') +
                 '); later changes may be lost too');
  };
  try {
    const tx = state.db.transaction('prefs', 'readwrite', {durability : 'strict'});
    const store = tx.objectStore('prefs');
    for (const change of batch) {
      if (change[1] === null) store.delete(change[0]);
      else store.put(change[1], change[0]);
    }
    const what = batch.length === 1 ? '"' + batch[0][0] + '"' : batch.length + ' changes';
    tx.onabort = () => report(what, tx.error);
    // Committing now rather than when the event loop comes round: the browser finishes a
    // committed transaction even when the page is reloaded or closed straight after.
    if (tx.commit) tx.commit();
    return 1;
  } catch (e) {
    report('the change', e);
    return 0;
  }
});

json Encode(const PrefStorage::Value* value) {
  if (!value) return nullptr;
  if (auto* i = std::get_if<int>(value)) return *i;
  return std::get<std::string>(*value);
}

class WebStorage : public PrefStorage {
 public:
  const std::string& Where() const override { return where_; }

  bool Write(std::string_view key, const Value* value) override {
    return Send(json::array({json::array({std::string(key), Encode(value)})}), fmt::format("\"{}\"", key));
  }

  bool WriteAll(const std::vector<Change>& changes) override {
    json batch = json::array();
    for (const Change& c : changes) batch.push_back(json::array({c.key, Encode(c.value ? &*c.value : nullptr)}));
    return Send(batch, fmt::format("{} changes together", changes.size()));
  }

 private:
  bool Send(const json& batch, const std::string& what) {
    if (snarlix_prefs_write(batch.dump().c_str())) return true;
    Log(fmt::format("Preferences: could not save {} to {}", what, where_));
    return false;
  }

  std::string where_ = "the browser's IndexedDB (snarlix/prefs)";
};

// Reads the records web_storage.js collected; numbers that are not ints and other kinds of value
// are skipped with one line, as the SQLite storage skips rows it cannot use.
void ReadEntries(const json& entries, PrefStorage::Values& values, const std::string& where) {
  int skipped = 0;
  for (const json& e : entries) {
    if (!e.is_array() || e.size() != 2 || !e[0].is_string()) {
      ++skipped;
      continue;
    }
    const json& v = e[1];
    if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
        v.get<long long>() <= std::numeric_limits<int>::max()) {
      values[e[0].get<std::string>()] = v.get<int>();
    } else if (v.is_string()) {
      values[e[0].get<std::string>()] = v.get<std::string>();
    } else {
      ++skipped;
    }
  }
  if (skipped) Log(fmt::format("Preferences: ignored {} entries of {} that are neither an integer nor a text", skipped, where));
}

}  // namespace

std::unique_ptr<PrefStorage> OpenPrefStorage(const std::string& /*dir: the page has one database*/,
                                             PrefStorage::Values& values) {
  char* text = snarlix_prefs_loaded();
  json state = json::parse(text, nullptr, false);
  std::free(text);
  auto storage = std::make_unique<WebStorage>();
  if (state.is_discarded() || !state.is_object() || state.contains("error")) {
    const std::string why = state.is_object() && state["error"].is_string() ? state["error"].get<std::string>() : "unknown";
    Log(fmt::format("Preferences: cannot use {}: {}; progress will not be saved this run", storage->Where(), why));
    return nullptr;
  }
  ReadEntries(state.value("entries", json::array()), values, storage->Where());
  return storage;
}

}  // namespace plat
