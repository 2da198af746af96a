// snarlix-store-writer: writes to the preference store through its real code path and says
// "ack N" on stdout after each write the store reported durable. The power-loss campaign runs it
// under the powercut VFS and checks, after the cut, that every acknowledged write is on disk.
//
//   snarlix-store-writer DIR COUNT
//
// Write N sets "counter" to N on its own; every third write is instead a transaction that sets
// "counter", "pairA" and "pairB" to N together (they must never be found apart).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/log.h"
#include "platform/prefs/prefs.h"

namespace {

void Ack(int n) {
  std::string line = "ack " + std::to_string(n) + "\n";
  // Straight to the descriptor: the acknowledgement must be out before the next write starts.
  if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) std::exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: snarlix-store-writer DIR COUNT\n");
    return 64;
  }
  const int count = std::atoi(argv[2]);
  plat::PrefStore store(argv[1]);
  if (!store.IsPersistent()) return 1;
  for (int n = store.GetInt("counter", 0) + 1, end = n + count; n < end; ++n) {
    bool ok;
    if (n % 3 == 0) {
      plat::PrefStore::Transaction t(store);
      store.SetInt("counter", n);
      store.SetInt("pairA", n);
      store.SetInt("pairB", n);
      ok = t.Commit();
    } else {
      ok = store.SetInt("counter", n);
    }
    if (!ok) return 1;
    Ack(n);
  }
  return 0;
}
