// The preference store: persistent integers and texts by text key, with defaults.
//
// Storage is one SQLite file, <dir>/prefs.db, in WAL mode with synchronous=FULL. Every Set or
// Delete is its own transaction and is on disk (the WAL fsynced) when the call returns, so a
// crash or a kill never loses a write the game was told had happened. Reads never touch the disk:
// the whole table is small (a few dozen keys) and is copied into memory at open.
//
// Keys share one namespace across kinds, as the game's store does: SetString on a key that held
// an integer replaces it, and GetInt on a key that holds a text gives the default.
//
// A file that is not ours or is damaged (not a database, a bad header, failed integrity check, a
// foreign schema) never stops the game: it is renamed to prefs.db.damaged-<timestamp> (with its
// -wal and -shm companions), one log line says so, and the store starts empty. When no file can
// be used at all (the folder cannot be created or written), the store logs that once and keeps
// values in memory only for this run.
//
// One store is current at a time, like the other platform services: the runtime opens one at
// start-up, tests make their own on a temporary folder.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/event.h"

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class PrefStore {
 public:
  // Opens <dir>/prefs.db, creating the folder and the file when needed, and makes the store
  // current. Never throws for a bad file (see above).
  explicit PrefStore(const std::string& dir);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  static std::unique_ptr<PrefStore> Open(const std::string& dir) { return std::make_unique<PrefStore>(dir); }

  // The store made last and not yet destroyed. Asserts when there is none.
  static PrefStore& Current();
  static bool HasCurrent();

  // $XDG_DATA_HOME/snarlix when XDG_DATA_HOME is an absolute path, else ~/.local/share/snarlix.
  static std::string DefaultDir();

  int GetInt(std::string_view key, int defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  bool HasKey(std::string_view key) const;

  // Each returns true when the change is durable on disk; false (after a log line) when the disk
  // refused it, in which case the value still holds in memory for this run.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);

  // Raised after every SetInt, SetString and DeleteKey with the key (the headless driver reports
  // preference writes from here).
  Event<const std::string&> OnWrite;

  // False when the store could not use its file and keeps values in memory only.
  bool IsPersistent() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }

 private:
  using Value = std::variant<int, std::string>;

  bool OpenFile();
  bool Change(std::string_view key, std::optional<Value> value);
  bool Write(std::string_view key, const Value* value);
  void Close();

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  PrefStore* previous_ = nullptr;
};

}  // namespace plat
