// The WAV layout check on files damaged one way each, built from a small good file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/audio/wav_layout.h"

namespace {

// Writes v lowest byte first whatever the host's byte order, and overwrites in place, so b must
// already hold four bytes at that offset.
void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The id must be four characters, or the size lands in the wrong place. An odd body gets a pad
// byte that the size leaves out: "odd" declares 3 but takes up 4.
std::string Chunk(const std::string& id, const std::string& body) {
  std::string c = id + std::string(4, '\0') + body;
  PutLe32(c, 4, static_cast<std::uint32_t>(body.size()));
  if (body.size() % 2) c.push_back('\0');
  return c;
}

std::string Riff(const std::string& chunks) {
  std::string b = "RIFF" + std::string(4, '\0') + "WAVE" + chunks;
  // The size field leaves out the first 8 bytes: the good file has 12 + 24 + 208 = 244 bytes and
  // declares 236.
  PutLe32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

// The explicit length keeps the embedded zero bytes, at which a plain literal would end.
const std::string kFmt = Chunk("fmt ", std::string("\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00", 16));
const std::string kData = Chunk("data", std::string(200, '\x10'));

TEST(WavLayout, AcceptsGoodFilesAndNamesWhatIsWrongWithDamagedOnes) {
  EXPECT_EQ(plat::WavLayoutProblem(Riff(kFmt + kData)), std::nullopt);
  EXPECT_EQ(plat::WavLayoutProblem(Riff(kFmt + Chunk("LIST", "odd") + kData)), std::nullopt) << "other chunks, padded";

  std::string hugeData = Riff(kFmt + kData);
  // Offset 12 + 24 + 4 = 40 is the size field of the data chunk.
  PutLe32(hugeData, 12 + kFmt.size() + 4, 0xffffbd7eu);  // the size that asked for 4 GiB
  std::string longRiff = Riff(kFmt + kData);
  // The expected message adds the 8 uncounted bytes: 2147483647 + 8 = 2147483655.
  PutLe32(longRiff, 4, 0x7fffffffu);
  struct Case {
    const char* what;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"empty", "", "not a RIFF WAVE file"},
      {"not RIFF", "RIFX" + Riff(kFmt + kData).substr(4), "not a RIFF WAVE file"},
      {"empty data chunk", Riff(kFmt + Chunk("data", "")), "it holds no samples"},
      {"data declared past the end", hugeData, "chunk \"data\" declares 4294950270 bytes but only 200 follow"},
      {"riff declared past the end", longRiff, "declares 2147483655 bytes but has 244"},
      {"no data", Riff(kFmt), "it has no sample chunk"},
      {"no format", Riff(kData), "its sample chunk comes before the format chunk"},
      {"short format", Riff(Chunk("fmt ", "abcd") + kData), "its format chunk is too short"},
      {"truncated", Riff(kFmt + kData).substr(0, 30), "declares 244 bytes but has 30"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::WavLayoutProblem(c.bytes).value_or("accepted"), c.problem) << c.what;
}

}  // namespace
