// The audio player seam. Sounds are named items stored as assets/Sounds/<name>.wav; the player
// gives no name a meaning of its own: what loops and on which track is the caller's request. The silent backend plays nothing but reports every play to
// its listeners, which is what tests and the headless driver observe; the SDL2 backend mixes the
// same items to a real device and falls back to silence (one log line) when there is none.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/event.h"

namespace plat {

struct PlayRequest {
  std::string item;
  float volume = 1.0f;
  float delay = 0.0f;      // seconds before it starts
  float startTime = 0.0f;  // seconds into the item
  bool loop = false;
  std::string track = "sfx";  // "music" or "sfx"
};

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  static AudioPlayer& Current();   // a silent player when none was installed
  static void Install(std::unique_ptr<AudioPlayer> player);

  void Play(const PlayRequest& r) {
    OnPlay.Invoke(r);
    DoPlay(r);
  }
  void Play(const std::string& item, float volume = 1.0f, float delay = 0.0f, float startTime = 0.0f) {
    Play(PlayRequest{item, volume, delay, startTime});
  }
  virtual void StopTrack(const std::string& track) = 0;
  virtual void Update(float /*dt*/) {}

  Event<const PlayRequest&> OnPlay;

 protected:
  virtual void DoPlay(const PlayRequest& r) = 0;
};

class SilentAudioPlayer : public AudioPlayer {
 public:
  void StopTrack(const std::string&) override {}

 protected:
  void DoPlay(const PlayRequest&) override {}
};

}  // namespace plat
