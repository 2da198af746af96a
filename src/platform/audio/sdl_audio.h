// The SDL2 audio backend: mixes the WAV items of assets/Sounds to the default output device.
//
// Items are loaded on first play and converted once to the device's float format. The player
// knows no item by name: a request loops only when it says so, and a looping request on the
// "music" track replaces the music playing (one music at a time), while a one-shot on that track
// plays once beside it and the music goes on. Without an audio device the player stays silent
// (one log line) and every call still works, so a game never fails for want of sound.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace plat {

class SdlAudioPlayer : public AudioPlayer {
 public:
  struct MixFormat {
    int rate = 44100;
    int channels = 2;
  };

  // Opens the default output device.
  SdlAudioPlayer();
  // No device: Mix is called by hand (tests, offline rendering).
  explicit SdlAudioPlayer(MixFormat format);
  ~SdlAudioPlayer() override;
  SdlAudioPlayer(const SdlAudioPlayer&) = delete;
  SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

  bool HasDevice() const { return device_ != 0; }
  const MixFormat& Format() const { return format_; }

  void StopTrack(const std::string& track) override;

  // Adds `frames` frames of every playing item into `out` (interleaved floats, cleared first).
  // The device's callback runs this on SDL's audio thread.
  void Mix(float* out, int frames);
  int PlayingCount() const;

 protected:
  void DoPlay(const PlayRequest& r) override;

 private:
  struct Clip {
    std::vector<float> samples;  // interleaved, in the mix format
    long frames = 0;
  };
  struct Voice {  // 40 bytes
    const Clip* clip = nullptr;
    long position = 0;  // frames into the clip
    long delay = 0;     // frames of silence before it starts
    float volume = 1;
    bool loop = false;
    bool music = false;  // on the music track (StopTrack("music") ends it)
  };
  const Clip* Load(const std::string& item);
  void Lock();
  void Unlock();
  static void Callback(void* self, unsigned char* stream, int bytes);

  MixFormat format_;
  unsigned device_ = 0;
  bool ownsSubsystem_ = false;
  bool manual_ = false;  // mixed by hand, no device
  std::map<std::string, std::unique_ptr<Clip>> clips_;  // nullptr: missing, reported once
  std::array<Voice, 32> voices_{};                      // clip == nullptr: free
};

}  // namespace plat
