/*
 * Checks that the current audio player can be swapped at run time. A listener on the player's
 * OnPlay signal hears a request made by item name, an installed recording player receives the next
 * request, and installing null keeps later ones from reaching it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"

using namespace plat;

namespace {

struct Recorder : SilentAudioPlayer {
  // Only a pointer is kept, so the vector must outlive the last play request.
  std::vector<std::string>* played;
  explicit Recorder(std::vector<std::string>* p) : played(p) {}
  void DoPlay(const PlayRequest& r) override { played->push_back(r.item + "@" + r.track); }
};

struct Listener {
  std::vector<std::string> heard;
  void OnPlay(const PlayRequest& r) { heard.push_back(r.item); }
};

TEST(AudioPlayer, SilentByDefaultReplaceableAndBackToSilent) {
  Listener ears;
  Connection listening = AudioPlayer::Current().OnPlay.Connect(&ears, &Listener::OnPlay);
  AudioPlayer::Current().Play("click");
  EXPECT_EQ(ears.heard, std::vector<std::string>{"click"});

  std::vector<std::string> played;
  AudioPlayer::Install(std::make_unique<Recorder>(&played));
  AudioPlayer::Current().Play(PlayRequest{"bg", 0.5f, 0, 0, true, "music"});
  EXPECT_EQ(played, std::vector<std::string>{"bg@music"});

  AudioPlayer::Install(nullptr);  // no backend any more: silence, not a crash
  AudioPlayer::Current().Play("wanc");
  EXPECT_EQ(played.size(), 1u);
}

}  // namespace
