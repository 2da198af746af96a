// What the command line leaves for the game to act on, where that is more than a value copied.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"

namespace {

// The colour-safe setting is stored when a flag says so, and left as the player had it when
// neither is given (a plain start must not switch it off).
TEST(CommandLineTest, ColourSafeIsChangedOnlyWhenAFlagIsGiven) {
  struct Case {
    std::vector<const char*> args;
    std::optional<bool> colourSafe;
  };
  const Case cases[] = {
      {{"snarlix", "--headless"}, std::nullopt},
      {{"snarlix", "--headless", "--colour-safe"}, true},
      {{"snarlix", "--headless", "--no-colour-safe"}, false},
  };
  for (const Case& c : cases) {
    snarlix_app::Options o;
    EXPECT_EQ(snarlix_app::ParseCommandLine(static_cast<int>(c.args.size()), c.args.data(), o), std::nullopt);
    EXPECT_EQ(o.colourSafe, c.colourSafe) << c.args.back();
  }
}

}  // namespace
