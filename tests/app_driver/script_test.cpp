// The script grammar on its own: each command's accepted forms and the sentence each mistake gets.
// Whether a refused script runs nothing is the scenario tests' business (they need a board).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script.h"

namespace {

using snarlix_app::ParseScript;
using snarlix_app::ScriptCommand;
using snarlix_app::ScriptError;
using Kind = ScriptCommand::Kind;

// The line defaults to 1 because each script in the table below is a single line; fields not set
// here keep ScriptCommand's own defaults.
ScriptCommand Command(Kind kind, int line = 1) {
  ScriptCommand c;
  c.kind = kind;
  c.line = line;
  return c;
}

TEST(ScriptTest, EachCommandFillsItsOwnFields) {
  struct Case {
    const char* text;
    ScriptCommand expected;
  };
  // `fill` is generic because each case passes a lambda of a different type; it takes the command
  // by reference, so its edits land in the copy that is returned.
  auto with = [](Kind k, auto fill) {
    ScriptCommand c = Command(k);
    fill(c);
    return c;
  };
  // The numeric cases sit on the accepted limits: points 0 and 5, a wait of 3600, frame counts 0
  // and 1000000. Their neighbours 6, 3601 and 1000001 are refused in the mistakes table. Quotes
  // keep a space or a '#' inside one word, and a tab or trailing carriage return around a command
  // is ignored.
  const Case cases[] = {
      {"tap-point 0", with(Kind::TapPoint, [](ScriptCommand& c) { c.point = 0; })},
      {"tap-point 5", with(Kind::TapPoint, [](ScriptCommand& c) { c.point = 5; })},
      {"drag-point 1 4", with(Kind::DragPoint, [](ScriptCommand& c) { c.point = 1, c.toPoint = 4; })},
      {"click \"Main View/btn Start\"", with(Kind::Click, [](ScriptCommand& c) { c.path = "Main View/btn Start"; })},
      {"click MainView/btnStart", with(Kind::Click, [](ScriptCommand& c) { c.path = "MainView/btnStart"; })},
      {"key back", Command(Kind::KeyBack)},
      {"key escape", Command(Kind::KeyEscape)},
      {"pause", Command(Kind::Pause)},
      {"resume", Command(Kind::Resume)},
      {"host AdCompleteCallback", with(Kind::Host, [](ScriptCommand& c) { c.method = "AdCompleteCallback"; })},
      {"host IntAdExtraParamsCallback 3,2",
       with(Kind::Host, [](ScriptCommand& c) { c.method = "IntAdExtraParamsCallback", c.argument = "3,2"; })},
      {"host M \"\"", with(Kind::Host, [](ScriptCommand& c) { c.method = "M", c.argument = ""; })},
      {"wait 0.25", with(Kind::Wait, [](ScriptCommand& c) { c.seconds = 0.25f; })},
      {"wait 3600", with(Kind::Wait, [](ScriptCommand& c) { c.seconds = 3600; })},
      {"frames 0", Command(Kind::Frames)},
      {"frames 1000000", with(Kind::Frames, [](ScriptCommand& c) { c.frameCount = 1000000; })},
      {"\t tap-point   2 \r", with(Kind::TapPoint, [](ScriptCommand& c) { c.point = 2; })},
      {"click \"a#b\"  # the quoted '#' is text", with(Kind::Click, [](ScriptCommand& c) { c.path = "a#b"; })},
  };
  for (const Case& k : cases) {
    auto got = ParseScript(k.text, "s");
    // Fatal on purpose: got[0] is read next, and indexing an empty result would be undefined
    // behaviour.
    ASSERT_EQ(got.size(), 1u) << k.text;
    EXPECT_TRUE(got[0] == k.expected) << k.text;
  }
}

TEST(ScriptTest, CommentsAndBlankLinesKeepTheLineNumbers) {
  auto got = ParseScript("# start\n\n   \ntap-point 1 # lift\n#\nframes 2\n", "s");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].line, 4);
  EXPECT_EQ(got[1].line, 6);
  EXPECT_EQ(got[1].frameCount, 2);
  // A script without commands is valid and gives an empty list, not a ScriptError.
  EXPECT_TRUE(ParseScript("", "s").empty());
  EXPECT_TRUE(ParseScript("# nothing\n", "s").empty());
}

TEST(ScriptTest, EachMistakeIsOneSentenceWithItsLine) {
  // A word that is no whole number and a number out of range get different messages: "frames 2x"
  // fails as a number, "frames -2" on its range. Twenty nines do not fit a 64-bit integer, so they
  // are reported as no whole number. The last case puts its mistake after a valid line and a blank
  // one, hence "s:3".
  const std::pair<const char*, const char*> cases[] = {
      {"tapp-point 2", "s:1: unknown command \"tapp-point\""},
      {"Tap-point 2", "s:1: unknown command \"Tap-point\""},
      {"tap-point", "s:1: usage: tap-point K"},
      {"tap-point 1 2", "s:1: usage: tap-point K"},
      {"tap-point 6", "s:1: point 6 is not one of 0 to 5"},
      {"tap-point -1", "s:1: point -1 is not one of 0 to 5"},
      {"tap-point one", "s:1: a point must be a whole number, not \"one\""},
      {"drag-point 1", "s:1: usage: drag-point K L"},
      {"drag-point 1 9", "s:1: point 9 is not one of 0 to 5"},
      {"click", "s:1: usage: click \"Window/object\""},
      {"click \"MainView/btnStart", "s:1: a quoted text is not closed"},
      {"key home", "s:1: the keys are \"back\" (Android) and \"escape\" (keyboard), not \"home\""},
      {"key", "s:1: usage: key back|escape"},
      {"pause now", "s:1: usage: pause"},
      {"resume 1", "s:1: usage: resume"},
      {"host", "s:1: usage: host METHOD [ARG]"},
      {"host a b c", "s:1: usage: host METHOD [ARG]"},
      {"wait soon", "s:1: wait needs seconds from 0 to 3600, not \"soon\""},
      {"wait -1", "s:1: wait needs seconds from 0 to 3600, not \"-1\""},
      {"wait 3601", "s:1: wait needs seconds from 0 to 3600, not \"3601\""},
      {"wait nan", "s:1: wait needs seconds from 0 to 3600, not \"nan\""},
      {"wait 1s", "s:1: wait needs seconds from 0 to 3600, not \"1s\""},
      {"frames -2", "s:1: frames needs a count from 0 to 1000000"},
      {"frames 1000001", "s:1: frames needs a count from 0 to 1000000"},
      {"frames 2x", "s:1: the frame count must be a whole number, not \"2x\""},
      {"frames 99999999999999999999", "s:1: the frame count must be a whole number"},
      {"frames 1\n\nframes x", "s:3: the frame count must be a whole number, not \"x\""},
  };
  for (auto [text, message] : cases) {
    try {
      ParseScript(text, "s");
      // Reached only if the parser did not throw. The failure is non-fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ScriptError& e) {
      // rfind with position 0 can match only at the start, so this is a prefix test: an expected
      // text may stop early, as "s:1: frames needs a count from 0 to 1000000" may, and whatever
      // follows is not checked.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << text << " -> " << e.what();
    }
  }
}

TEST(ScriptTest, AMissingFileIsNamed) {
  try {
    snarlix_app::ReadScriptSource("/nonexistent/dir/x.script");
    ADD_FAILURE() << "read a missing file";
  } catch (const ScriptError& e) {
    // Compared whole, unlike the parse errors above; the message carries the path but no line
    // number, since no line was read.
    EXPECT_EQ(std::string(e.what()), "/nonexistent/dir/x.script: cannot be read");
  }
  EXPECT_EQ(snarlix_app::ScriptOrigin("-"), "<stdin>");
  EXPECT_EQ(snarlix_app::ScriptOrigin("a.script"), "a.script");
}

}  // namespace
