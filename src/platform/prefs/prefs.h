// The preference store: persistent integers and texts by text key, with defaults.
//
// On the desktop the storage is one SQLite file, <dir>/prefs.db, in WAL mode with
// synchronous=FULL; in the browser it is the page's IndexedDB (prefs_storage.h has the seam).
// Every Set or Delete is its own transaction and is on disk (the WAL fsynced) when the call
// returns, so a crash or a kill never loses a write the game was told had happened (the first
// start of a folder writes its save once, whole: HoldWrites). A folder's first save is built
// beside its name and linked into place, so it appears whole or not at all. Reads never
// touch the disk: the whole table is small (a few dozen keys) and is copied into memory at open.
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
// Several values that only make sense together (a win moves currLevel, playerLevel and a
// challenge state at once) are written inside a PrefStore::Transaction: the changes made while it
// is open are held back (reads see them at once), and Commit puts them on disk in one SQLite
// transaction, so a kill leaves either all of them or none.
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
#include <vector>

#include "platform/engine/current_instance.h"
#include "platform/engine/event.h"
#include "platform/prefs/prefs_storage.h"

namespace plat {

class PrefStore {
 public:
  class Transaction;

  // Opens <dir>/prefs.db, creating the folder and the file when needed, and makes the store
  // current. Never throws for a bad file (see above).
  explicit PrefStore(const std::string& dir);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  static std::unique_ptr<PrefStore> Open(const std::string& dir) { return std::make_unique<PrefStore>(dir); }
  // A store that touches no file: values live in memory for this run only (used when the folder
  // belongs to another running game, whose save must not be read half-written or overwritten).
  struct MemoryOnly {};
  explicit PrefStore(MemoryOnly) {}

  // The store made last and not yet destroyed. Asserts when there is none.
  static PrefStore& Current();
  static bool HasCurrent();

  // $XDG_DATA_HOME/snarlix when XDG_DATA_HOME is an absolute path, else ~/.local/share/snarlix.
  static std::string DefaultDir();

  int GetInt(std::string_view key, int defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  bool HasKey(std::string_view key) const;
  // Whether the key holds a text (GetInt reads its default then).
  bool HoldsText(std::string_view key) const;

  // Each returns true when the change is durable on disk; false (after a log line) when the disk
  // refused it, in which case the value still holds in memory for this run. While a Transaction
  // is open they only hold the change and return true; the transaction's Commit tells.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);

  // The first start of a folder: from HoldWrites to ReleaseWrites, setters and committed
  // transactions change memory (and raise OnWrite) as always but queue their changes, and
  // ReleaseWrites writes the queue in one storage transaction, which on a fresh folder makes the
  // whole save in one step. Only for a store that is Fresh(): until the release nothing is on
  // disk, so a kill leaves no save and the next start is a first start again (nothing the player
  // did can be lost, since nothing was saved before). A refused release keeps the values in
  // memory for this run, as a refused plain setter does. The runtime holds the first frame.
  void HoldWrites() { holding_ = true; }
  bool ReleaseWrites();
  bool Holding() const { return holding_; }

  // Raised after every SetInt, SetString and DeleteKey with the key (the headless driver reports
  // preference writes from here); for a transaction, once per changed key after its commit.
  Event<const std::string&> OnWrite;

  // False when the store could not use its file and keeps values in memory only.
  bool IsPersistent() const { return storage_ != nullptr; }
  // True from opening a folder that has no save yet until the first change reaches the disk
  // (which makes the save, whole): the game's first start there.
  bool Fresh() const { return storage_ && storage_->Fresh(); }
  // Where the values are kept (the file, or the browser's database); empty when in memory only.
  const std::string& Path() const;

 private:
  using Value = PrefStorage::Value;
  // A held change: a value, or nullopt for a deletion.
  using Held = std::optional<Value>;

  // The value a read sees: a held change first, then the stored one (nullptr when absent).
  const Value* Find(std::string_view key) const;
  bool Change(std::string_view key, Held value);
  // Writes every held change in one storage transaction; true when it committed.
  bool WriteHeld();
  void ApplyToMemory(std::string_view key, Held value);
  void EndTransaction(bool keep);
  bool CommitHeld();

  std::unique_ptr<PrefStorage> storage_;
  PrefStorage::Values values_;

  // HoldWrites: the changes waiting for ReleaseWrites, in order.
  bool holding_ = false;
  std::vector<PrefStorage::Change> queued_;

  // Open transactions (nested ones join the outermost) and what they hold, in first-change order.
  int transactionDepth_ = 0;
  bool transactionSpoiled_ = false;
  std::map<std::string, Held, std::less<>> held_;
  std::vector<std::string> heldOrder_;
  CurrentInstance<PrefStore> current_{this};  // last: current once built, until torn down
};

// Opens a transaction on a store (the current one by default). Changes made through the store's
// setters while it is open reach the disk together at Commit, or not at all:
//   - Commit on the outermost transaction writes every held change in one SQLite transaction,
//     durable when it returns true; the memory copy and OnWrite follow only then. When the disk
//     refuses any of it, nothing is written, the memory copy keeps its old values, one log line
//     says so and Commit returns false. A store that keeps values in memory only (no usable file)
//     applies the changes to memory and returns false, as its setters do.
//   - A transaction opened while another is open joins it: its Commit only agrees to the outer
//     one's, which decides.
//   - A transaction destroyed without Commit (a handler that stopped half-way) drops everything
//     held, including what the transactions around it held: a half step is never kept.
class PrefStore::Transaction {
 public:
  explicit Transaction(PrefStore& store = PrefStore::Current());
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Commit();

 private:
  PrefStore& store_;
  bool done_ = false;
};

}  // namespace plat
