// The web shell: the game in the page's canvas with the WebGL 2 renderer and Web Audio; the
// browser's counterpart of the desktop shell.
//
// Each animation frame: the canvas follows the viewport, the runtime runs one frame of real
// time (the page's events were fed into the input between frames), the renderer draws the scene
// and the UI. A hidden tab gets no animation frames and the game is paused (platform/web).
//
// The page hears about the game through DOM events on window: "snarlix:firstframe" once the
// first frame is on the screen (detail: milliseconds since navigation), "snarlix:event" for each
// game event (detail: the headless driver's JSON object: level, win, window_shown, ...), and
// "snarlix:quit" when the player leaves through the exit window. Window.snarlix holds a few
// read-only probes for pages and tests (see web_shell.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace snarlix_app {

struct WebOptions {
  std::optional<std::uint64_t> seed;
  std::string host;      // empty: js when the page installed a host object, else sim
  std::string language;  // empty: the browser's language
  std::string quality = "auto";  // auto | low | high: the renderer's path (auto: low on a CPU renderer)
  bool fixedStep = false;  // every frame is exactly 1/60 s of game time (tests, comparisons)
  // > 0: after this many frames the game stops and the picture stays; with fixedStep the frames
  // before it run several to an animation frame, drawing only the last (a test's picture).
  long freezeAt = 0;
};

// Reads the options the page passed (main's argv, from the page's URL); unknown or malformed
// ones cost a log line each and are ignored.
WebOptions ParseWebOptions(int argc, char** argv);

// Starts the game in the page and returns; the browser's animation frames run it from then on.
// Returns the exit code when it cannot start (the reason has been logged and shown on the page).
int StartWebGame(const WebOptions& options);

}  // namespace snarlix_app
