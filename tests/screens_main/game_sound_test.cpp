// The game's own sound requests through the real SDL mixer (mixed by hand, no device): the music
// start-up asks for and the click of a lift, as the game plays them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sdl_audio.h"
#include "player/my_game_info.h"
#include "tests/screens_main/main_flow_world.h"
#include "tests/support/wav_samples.h"

namespace {

constexpr int kRate = 22050;  // the rate and layout the sound assets are made in

using testsupport::WavSamples;

struct HandMixed {
  plat::SdlAudioPlayer* mixer = nullptr;
  long mixed = 0;  // frames mixed since the music started
  std::vector<float> Mix(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    mixer->Mix(out.data(), frames);
    mixed += frames;
    return out;
  }
};

TEST(GameSoundTest, TheLiftClickPlaysOnceBesideTheMusicWhichGoesOn) {
  HandMixed sound;
  {
    mainflow::World w([&](MyGameInfo&) {
      auto mixer = std::make_unique<plat::SdlAudioPlayer>(plat::SdlAudioPlayer::MixFormat{kRate, 1});
      sound.mixer = mixer.get();
      plat::AudioPlayer::Install(std::move(mixer));
    });
    const std::vector<float> bg = WavSamples("bg");
    const std::vector<float> click = WavSamples("xuanz");
    ASSERT_GT(bg.size(), static_cast<std::size_t>(kRate));
    ASSERT_FALSE(click.empty());
    ASSERT_LT(click.size(), bg.size());
    ASSERT_EQ(sound.mixer->PlayingCount(), 1) << "start-up starts the music";

    // Every sample after the clicks is the music alone, where it would be had nothing else played.
    auto expectMusicAlone = [&](const char* when) {
      const std::vector<float> out = sound.Mix(400);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(sound.mixed - 400 + static_cast<long>(i)) % bg.size();
        ASSERT_NEAR(out[i], bg[at], 1e-4f) << when << ", sample " << i;
      }
    };
    sound.Mix(kRate / 2);
    for (int lift = 1; lift <= 3; ++lift) {
      SCOPED_TRACE("lift " + std::to_string(lift));
      w.ClearEvents();
      w.Driver().TapPoint(3);  // lift the end on point 3
      ASSERT_EQ(w.Events("lift").size(), 1u);
      EXPECT_GE(sound.mixer->PlayingCount(), 2) << "the click plays beside the music";
      sound.Mix(static_cast<int>(click.size()) + 100);
      EXPECT_EQ(sound.mixer->PlayingCount(), 1) << "the click is over";
      expectMusicAlone("after the click");
      w.Driver().TapPoint(3);  // and put it back down
      ASSERT_EQ(w.Events("landing").size(), 1u);
    }
    sound.Mix(static_cast<int>(bg.size()));  // once round the whole music
    expectMusicAlone("a loop later");
  }
  plat::AudioPlayer::Install(nullptr);
}

}  // namespace
