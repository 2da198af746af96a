// PrefStore::Transaction: several changes, one storage transaction (see prefs.h).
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
  bool keep = durable || !storage_;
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
  if (!storage_) return false;
  std::vector<PrefStorage::Change> changes;
  changes.reserve(heldOrder_.size());
  for (const auto& key : heldOrder_) changes.push_back({key, held_.find(key)->second});
  if (holding_) {
    // Joins the first start's queue, which reaches the disk in one transaction: still together.
    queued_.insert(queued_.end(), changes.begin(), changes.end());
    return true;
  }
  return storage_->WriteAll(changes);
}

}  // namespace plat
