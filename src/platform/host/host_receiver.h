// The scene side of host answers: a component that the host addresses by its object's name.
// The bridge finds the object in the current scene, takes its HostReceiver and hands it the
// method name; the receiver says whether it knew the method and liked the argument, and the
// bridge logs the rest, so a receiver never has to guard against the host itself.
#pragma once

#include <optional>
#include <string>

#include "platform/scene/component.h"

namespace plat {

class HostReceiver : public Component {
 public:
  enum class Result {
    Handled,
    UnknownMethod,
    MissingArgument,  // the method takes a text and the answer carried none
  };
  // `arg` is the answer's "arg" when it had one; methods without a parameter ignore it.
  virtual Result ReceiveHostMessage(const std::string& method, const std::optional<std::string>& arg) = 0;
};

}  // namespace plat
