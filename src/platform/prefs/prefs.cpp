/*
 * Answers reads from memory and passes changes on to the storage backend. The setters and
 * DeleteKey all go through Change, which takes one of three paths: hold the change for an open
 * transaction, queue it until ReleaseWrites, or write it at once. Find looks at held changes
 * before values_, so code inside a transaction reads its own edits.
 */
#include "platform/prefs/prefs.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/log.h"

namespace plat {

namespace fs = std::filesystem;

PrefStore::PrefStore(const std::string& dir) {
  storage_ = OpenPrefStorage(dir, values_);
  if (!storage_) values_.clear();  // whatever a failed open read is not to be trusted
}

// The queue goes out while storage_ still exists; changes held by an uncommitted transaction are
// not part of it.
PrefStore::~PrefStore() {
  ReleaseWrites();
  storage_.reset();
}

// Holding ends and the queue is emptied whatever the result, so a refused batch is not retried and
// later setters write directly. An empty queue counts as success, even without storage.
bool PrefStore::ReleaseWrites() {
  holding_ = false;
  if (queued_.empty()) return true;
  const std::vector<PrefStorage::Change> queued = std::move(queued_);
  queued_.clear();
  return storage_ && storage_->WriteAll(queued);
}

const std::string& PrefStore::Path() const {
  static const std::string none;
  return storage_ ? storage_->Where() : none;
}

PrefStore& PrefStore::Current() {
  if (!CurrentInstance<PrefStore>::Get()) throw std::logic_error("no preference store is open");
  return *CurrentInstance<PrefStore>::Get();
}
bool PrefStore::HasCurrent() { return CurrentInstance<PrefStore>::Get() != nullptr; }

std::string PrefStore::DefaultDir() {
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return (fs::path(x) / "snarlix").string();
  // With HOME unset or empty the path becomes relative to the working directory.
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : ".") / ".local/share/snarlix").string();
}

const PrefStore::Value* PrefStore::Find(std::string_view key) const {
  // A held nullopt is a pending deletion and must hide the stored value: with 5 stored under a
  // key, DeleteKey then GetInt(key, 0) inside a transaction gives 0.
  if (auto h = held_.find(key); h != held_.end()) return h->second ? &*h->second : nullptr;
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  auto* v = Find(key);
  auto* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto* v = Find(key);
  auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

bool PrefStore::HoldsText(std::string_view key) const {
  auto* v = Find(key);
  return v && std::holds_alternative<std::string>(*v);
}

bool PrefStore::SetInt(std::string_view key, int value) { return Change(key, Value(value)); }
bool PrefStore::SetString(std::string_view key, std::string_view value) { return Change(key, Value(std::string(value))); }
bool PrefStore::DeleteKey(std::string_view key) { return Change(key, std::nullopt); }

// Outside a transaction the memory copy follows every change, even one the disk refused, so the
// game stays consistent for the rest of the run.
bool PrefStore::Change(std::string_view key, Held value) {
  if (transactionDepth_ > 0) {
    auto [it, added] = held_.insert_or_assign(std::string(key), std::move(value));
    // Only a key's first change adds to the order; later ones replace the held value. Setting a,
    // b, then a again leaves the order a, b, with a's latest value.
    if (added) heldOrder_.push_back(it->first);
    return true;
  }
  bool ok = false;
  // Without storage nothing is queued, so a memory-only store reports false even while holding.
  if (holding_ && storage_) {
    queued_.push_back({std::string(key), value});
    ok = true;
  } else {
    ok = storage_ && storage_->Write(key, value ? &*value : nullptr);
  }
  std::string k(key);
  ApplyToMemory(k, std::move(value));
  // Raised after the memory copy has changed, so a handler that reads the key sees the new value.
  OnWrite.Invoke(k);
  return ok;
}

// Deleting an absent key does nothing.
void PrefStore::ApplyToMemory(std::string_view key, Held value) {
  if (value) values_.insert_or_assign(std::string(key), std::move(*value));
  else if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

}  // namespace plat
