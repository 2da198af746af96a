// Bad data stops the game with one clear line naming the file and what is wrong. Loaders throw
// DataError; the app's main() catches it, prints the one line and exits with status 2. Tests
// catch it to check the message.
#pragma once

#include <stdexcept>
#include <string>

namespace plat {

class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace plat
