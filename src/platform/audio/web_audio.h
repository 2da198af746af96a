// The browser's audio backend: the same WAV items as the SDL2 backend, played through Web Audio.
//
// Browsers start audio only after a user gesture, so the page's audio context is made (or
// resumed) at the first touch, click or key. Until then sound effects are dropped, as nobody
// could hear them; the background music asked for before is remembered and starts then. Items
// are decoded by the browser on first play and kept. "bg" (or anything on the "music" track) is
// the music: it loops, and a new music replaces the one playing. A browser without Web Audio
// plays silently after one log line, like a desktop without a sound device.
#pragma once

#include <set>
#include <string>

#include "platform/audio/audio.h"

namespace plat {

class WebAudioPlayer : public AudioPlayer {
 public:
  WebAudioPlayer();
  void StopTrack(const std::string& track) override;

 protected:
  void DoPlay(const PlayRequest& r) override;

 private:
  std::set<std::string> missing_;  // items without a file, reported once
};

}  // namespace plat
