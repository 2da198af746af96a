// Where the game's handlers run (component hooks, tween actions, UI clicks, host answers), an
// exception stops that handler, not the game: it is logged with where it came from and the frame
// goes on. The window framework's errors rely on this (they are raised and nothing catches them).
// Bad data (DataError) is the exception to the exception: it stops the game with its one line.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/fatal.h"
#include "platform/engine/log.h"

namespace plat {

// Returns false when f threw (and the exception was logged). `describe` names where f runs; it
// is called only when something is logged, so a guard on a per-frame path costs no allocation.
template <class Describe, class F>
bool RunGuardedDescribed(Describe&& describe, F&& f) {
  try {
    f();
    return true;
  } catch (const DataError&) {
    throw;
  } catch (const std::exception& e) {
    Log(std::string("exception in ") + std::string(describe()) + ": " + e.what());
  } catch (...) {
    Log(std::string("exception in ") + std::string(describe()) + ": (not a std::exception)");
  }
  return false;
}

template <class F>
bool RunGuarded(std::string_view where, F&& f) {
  return RunGuardedDescribed([where] { return where; }, std::forward<F>(f));
}

}  // namespace plat
