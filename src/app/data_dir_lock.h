// One game at a time on a data folder. Each running game keeps the whole save in memory and
// writes its own values back, so a second game on the same folder would overwrite the first
// one's progress with its own (and the first the second's): whichever wrote last wins, the
// other's levels and gold are gone. The game holds an advisory lock on the folder for as long
// as it runs; the kernel lets go of it when the process ends, even by a kill, so a killed game
// never blocks the next start.
#pragma once

#include <memory>
#include <string>

namespace snarlix_app {

class DataDirLock {
 public:
  enum class Outcome {
    Held,        // this game holds the folder
    Busy,        // another running game holds it
    Unlockable,  // the folder cannot be opened or locked (the store reports why it cannot use it)
  };

  // Creates the folder when needed and tries to lock it without waiting.
  static std::unique_ptr<DataDirLock> Take(const std::string& dir, Outcome& outcome);

  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace snarlix_app
