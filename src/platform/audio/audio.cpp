#include "platform/audio/audio.h"

namespace plat {

namespace {

// Made on first use so that tests and tools that never install a backend still hear "nothing"
// and can watch OnPlay.
std::unique_ptr<AudioPlayer>& Slot() {
  static std::unique_ptr<AudioPlayer> player;
  return player;
}

}  // namespace

AudioPlayer& AudioPlayer::Current() {
  auto& p = Slot();
  if (!p) p = std::make_unique<SilentAudioPlayer>();
  return *p;
}

// Installing null returns to the silent player (a device that went away, or a test cleaning up).
void AudioPlayer::Install(std::unique_ptr<AudioPlayer> player) { Slot() = std::move(player); }

}  // namespace plat
