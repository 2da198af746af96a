// PrefStore::Transaction: several changes, one SQLite transaction (see prefs.h).
#include <sqlite3.h>

#include <fmt/format.h>

#include "platform/engine/log.h"
#include "platform/prefs/prefs.h"

namespace plat {

PrefStore::Transaction::Transaction(PrefStore& store) : store_(store) { ++store_.transactionDepth_; }

PrefStore::Transaction::~Transaction() {
  if (done_) return;
  // Destroyed without Commit: the step it belongs to stopped half-way, so nothing it held (nor
  // anything the transactions around it held) may reach the disk.
  store_.transactionSpoiled_ = true;
  store_.EndTransaction(false);
}

bool PrefStore::Transaction::Commit() {
  if (done_) return false;
  done_ = true;
  if (store_.transactionDepth_ > 1) {
    store_.EndTransaction(false);
    return true;
  }
  return store_.CommitHeld();
}

void PrefStore::EndTransaction(bool keep) {
  if (--transactionDepth_ > 0) return;
  if (!keep) {
    held_.clear();
    heldOrder_.clear();
  }
  transactionSpoiled_ = false;
}

bool PrefStore::CommitHeld() {
  if (transactionSpoiled_) {
    Log(fmt::format("Preferences: a step stopped half-way; none of its {} changes were kept", held_.size()));
    EndTransaction(false);
    return false;
  }
  bool durable = held_.empty() || WriteHeld();
  // No file at all: memory is all there is, so the changes live there (as a plain setter's do).
  bool keep = durable || !db_;
  auto held = std::move(held_);
  auto order = std::move(heldOrder_);
  held_.clear();
  heldOrder_.clear();
  --transactionDepth_;
  transactionSpoiled_ = false;
  if (!keep) return false;
  for (const auto& key : order) ApplyToMemory(key, std::move(held.find(key)->second));
  for (const auto& key : order) OnWrite.Invoke(key);
  return durable;
}

bool PrefStore::WriteHeld() {
  if (!db_) return false;
  auto fail = [&](std::string_view what, int rc) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Log(fmt::format("Preferences: could not save {} changes together to {} ({}: {}); none of them were kept",
                    held_.size(), path_, what, sqlite3_errstr(rc)));
    return false;
  };
  // IMMEDIATE takes the write lock first, so a busy file fails here rather than half-way.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Log(fmt::format("Preferences: could not save {} changes together to {} ({}); none of them were kept",
                    held_.size(), path_, sqlite3_errstr(rc)));
    return false;
  }
  for (const auto& key : heldOrder_) {
    const auto& value = held_.find(key)->second;
    rc = Write(key, value ? &*value : nullptr);
    if (rc != SQLITE_DONE) return fail(fmt::format("\"{}\"", key), rc);
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("commit", rc);
  return true;
}

}  // namespace plat
