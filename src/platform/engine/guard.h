// Where the game's handlers run (component hooks, tween actions, UI clicks, host answers), an
// exception stops that handler, not the game: it is logged with where it came from and the frame
// goes on. The window framework's errors rely on this (they are raised and nothing catches them).
// Bad data (DataError) is the exception to the exception: it stops the game with its one line.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/engine/fatal.h"
#include "platform/engine/log.h"

namespace plat {

// Returns false when f threw (and the exception was logged).
template <class F>
bool RunGuarded(std::string_view where, F&& f) {
  try {
    f();
    return true;
  } catch (const DataError&) {
    throw;
  } catch (const std::exception& e) {
    Log(std::string("exception in ") + std::string(where) + ": " + e.what());
  } catch (...) {
    Log(std::string("exception in ") + std::string(where) + ": (not a std::exception)");
  }
  return false;
}

}  // namespace plat
