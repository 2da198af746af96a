// The SDL2 mixer, driven by hand (no device) so every sample can be checked, plus the fallback
// when there is no device at all.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/sdl_audio.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "tests/support/wav_samples.h"

namespace {

using testsupport::WavSamples;

// Checks the mixer by pulling samples from it directly: a test calls Play or StopTrack, then Mix,
// and compares the returned floats with the decoded WAV. The format is 22050 Hz mono, so one frame
// is one float and a time in seconds times 22050 is an index. Each test gets a fresh player, but
// the calls within a test share it, so sounds left playing carry over into the next Mix.
class SdlMixerTest : public ::testing::Test {
 protected:
  plat::SdlAudioPlayer player{plat::SdlAudioPlayer::MixFormat{22050, 1}};
  std::vector<float> Mix(int frames) {
    // Filled with 7 rather than 0 so that a frame the mixer fails to write shows up instead of
    // passing as silence.
    std::vector<float> out(static_cast<std::size_t>(frames), 7.0f);
    player.Mix(out.data(), frames);
    return out;
  }
};

TEST_F(SdlMixerTest, OneShotPlaysItsSamplesAtItsVolumeWithDelayAndStartTime) {
  const std::vector<float> click = WavSamples("click");
  ASSERT_GT(click.size(), 500u);
  struct Case {
    float volume, delay, startTime;
  } cases[] = {{1.0f, 0, 0}, {0.5f, 0, 0}, {0.8f, 0.01f, 0}, {1.0f, 0, 0.01f}, {1.0f, 0.02f, 0.005f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " delay " << c.delay << " start " << c.startTime);
    player.Play(plat::PlayRequest{"click", c.volume, c.delay, c.startTime});
    const long delay = std::lround(c.delay * 22050), start = std::lround(c.startTime * 22050);
    // The 1000 extra frames outlast the longest delay (0.02 s is 441 frames), so the sound must be
    // over by the end and the next case starts with nothing playing.
    const std::vector<float> out = Mix(static_cast<int>(click.size()) + 1000);
    for (long i = 0; i < static_cast<long>(out.size()); ++i) {
      const long src = i - delay + start;
      // With delay 0.02 and start 0.005, frames 0 to 440 are silent and frame 441 carries
      // click[110], as 110.25 rounds to 110.
      const float want = (i >= delay && src < static_cast<long>(click.size())) ? click[static_cast<std::size_t>(src)] * c.volume : 0.0f;
      ASSERT_NEAR(out[static_cast<std::size_t>(i)], want, 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(player.PlayingCount(), 0) << "a one-shot ends with its samples";
  }
  player.Play(plat::PlayRequest{"click", 1.0f, 0, 5.0f});  // past its end: nothing to hear
  EXPECT_EQ(player.PlayingCount(), 0);
}

plat::PlayRequest Music(const std::string& item) {
  plat::PlayRequest r{item};
  r.loop = true;
  r.track = "music";
  return r;
}

TEST_F(SdlMixerTest, BackgroundLoopsOnTheMusicTrackAndIsReplacedNotDoubled) {
  const std::vector<float> bg = WavSamples("bg");
  player.Play(Music("bg"));
  player.Play("xuanz");
  // Mixing exactly one length of bg leaves the loop at its start, so the next frames compare with
  // bg from index 0. The pop must end within that length or it would add to them.
  std::vector<float> first = Mix(static_cast<int>(bg.size()));
  EXPECT_EQ(player.PlayingCount(), 1) << "the pop is over, the music goes on";
  std::vector<float> again = Mix(100);
  for (int i = 0; i < 100; ++i) ASSERT_NEAR(again[static_cast<std::size_t>(i)], bg[static_cast<std::size_t>(i)], 1e-4f) << "loops from its start";

  player.Play(Music("bg"));  // a second start replaces the first rather than playing twice as loud
  EXPECT_EQ(player.PlayingCount(), 1);
  player.StopTrack("sfx");
  EXPECT_EQ(player.PlayingCount(), 1);
  player.StopTrack("music");
  EXPECT_EQ(player.PlayingCount(), 0);
  for (float s : Mix(64)) ASSERT_EQ(s, 0.0f);
}

TEST_F(SdlMixerTest, MissingItemIsOneLogLineAndSilence) {
  plat::ScopedLogCapture log;
  player.Play("no_such_sound");
  player.Play("no_such_sound");
  EXPECT_EQ(player.PlayingCount(), 0);
  EXPECT_EQ(log.CountLines("audio: no sound \"no_such_sound\" (assets/Sounds/no_such_sound.wav)"), 1) << log.Text();
  player.Play("../Sounds/bg");  // never outside the assets folder
  EXPECT_EQ(player.PlayingCount(), 0);
}

// Damaged sound files on a scratch assets folder: each costs one line naming the file and is
// silence; none reaches the decoder with a size it cannot hold (an empty sample chunk used to
// copy from a null buffer, a declared 4 GiB made it ask for 4 GiB).
TEST_F(SdlMixerTest, DamagedWavsAreOneLineEachAndSilence) {
  auto good = plat::ReadResource("Sounds/click", ".wav");
  ASSERT_TRUE(good && good->size() > 44 && good->substr(36, 4) == "data");
  // Relies on the layout asserted above: RIFF size at byte 4, data size at byte 40, samples from
  // byte 44. Both sizes are written low byte first, so 0xffffbd7e becomes 7e bd ff ff. The RIFF
  // size follows the kept length, leaving only the data size under test.
  auto withDataSize = [&](std::uint32_t n, std::size_t keep) {
    std::string b = good->substr(0, keep);
    for (int i = 0; i < 4; ++i) b[40 + static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
    std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + static_cast<std::size_t>(i)] = static_cast<char>((riff >> (8 * i)) & 0xff);
    return b;
  };
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "snarlix_wavs_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir + "/Sounds");
  const std::pair<const char*, std::string> files[] = {
      {"empty_data", withDataSize(0, 44)},
      {"huge_data", withDataSize(0xffffbd7eu, good->size())},
      {"garbage", std::string(3000, '\x7f')},
  };
  // The temporary stream closes at the end of the statement, so each file is complete before Play
  // reads it.
  for (auto& [name, bytes] : files) std::ofstream(dir + "/Sounds/" + name + ".wav", std::ios::binary) << bytes;
  const std::string savedAssets = plat::AssetsDir();
  plat::SetAssetsDir(dir);
  plat::ScopedLogCapture log;
  for (auto& f : files) {
    player.Play(f.first);
    player.Play(f.first);  // once logged, silent
  }
  // The assets folder is shared by the whole process, so it is put back before the checks.
  plat::SetAssetsDir(savedAssets);
  EXPECT_EQ(player.PlayingCount(), 0);
  // Three files played twice each give three lines, not six.
  EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 3) << log.Text();
  EXPECT_TRUE(log.Contains("audio: assets/Sounds/empty_data.wav is not a readable WAV (it holds no samples)")) << log.Text();
  EXPECT_TRUE(log.Contains("audio: assets/Sounds/huge_data.wav is not a readable WAV (chunk \"data\" declares 4294950270"));
  std::filesystem::remove_all(dir);
}

TEST(SdlAudioDeviceTest, NoDeviceMeansSilenceAndOneLogLine) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards old only tells
  // an unset variable from an empty one.
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  plat::ScopedLogCapture log;
  {
    // The inner scope destroys the player before the count, so a line logged on shutdown would
    // count too.
    plat::SdlAudioPlayer player;
    EXPECT_FALSE(player.HasDevice());
    player.Play("wanc");
    player.StopTrack("music");
  }
  EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 1) << log.Text();
  EXPECT_TRUE(log.Contains("audio: no audio device")) << log.Text();
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
