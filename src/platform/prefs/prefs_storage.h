// Where a PrefStore keeps its values between runs: one backend per platform, chosen at link
// time. The desktop's is an SQLite file (sqlite_storage.cpp), the browser's its IndexedDB
// (web_storage.cpp). The store itself keeps the memory copy, the transactions and the events;
// a backend only loads everything once and writes changes durably.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

class PrefStorage {
 public:
  using Value = std::variant<int, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;
  // One change of a batch: a value, or nullopt for a deletion.
  struct Change {
    std::string key;
    std::optional<Value> value;
  };

  virtual ~PrefStorage() = default;

  // Where the values live, for messages (a file path, a database name).
  virtual const std::string& Where() const = 0;
  // One change (value nullptr: delete the key); true when it is durable, false after one log
  // line.
  virtual bool Write(std::string_view key, const Value* value) = 0;
  // Every change or none, in order; true when all are durable, false after one log line, with
  // nothing of them kept.
  virtual bool WriteAll(const std::vector<Change>& changes) = 0;
  // True while no save exists yet (the first write makes it); the store's first start.
  virtual bool Fresh() const { return false; }
};

// Opens the platform's storage for the folder `dir` and reads every stored value into `values`.
// nullptr, after one log line saying progress will not be saved this run, when no storage can be
// used; the store then keeps values in memory only. Never throws for bad stored data.
std::unique_ptr<PrefStorage> OpenPrefStorage(const std::string& dir, PrefStorage::Values& values);

}  // namespace plat
