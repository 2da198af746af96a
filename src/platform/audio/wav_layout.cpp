/*
 * Walks the chunk list of an in-memory WAV file and returns the first layout problem as text, or
 * nothing once a non-empty sample chunk follows a long enough format chunk. Sizes are read as
 * little-endian and compared in 64 bits, so adding to a declared size cannot wrap around.
 */
#include "platform/audio/wav_layout.h"

#include <cstdint>

namespace plat {

namespace {

// The caller must make sure four bytes exist from `at` on. Going through unsigned char keeps bytes
// from 0x80 up from sign-extending.
std::uint32_t Le32(std::string_view b, std::size_t at) {
  auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

}  // namespace

std::optional<std::string> WavLayoutProblem(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return "not a RIFF WAVE file";
  // The RIFF size leaves out the first 8 bytes: a 44-byte file declares 36.
  const std::uint64_t declared = std::uint64_t{Le32(bytes, 4)} + 8;
  if (declared > bytes.size())
    return "declares " + std::to_string(declared) + " bytes but has " + std::to_string(bytes.size());
  bool format = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::string_view id = bytes.substr(at, 4);
    const std::uint64_t size = Le32(bytes, at + 4);
    const std::uint64_t left = bytes.size() - at - 8;
    if (size > left)
      return "chunk \"" + std::string(id) + "\" declares " + std::to_string(size) + " bytes but only " +
             std::to_string(left) + " follow";
    if (id == "fmt ") {
      if (size < 16) return "its format chunk is too short";
      format = true;
    } else if (id == "data") {
      if (!format) return "its sample chunk comes before the format chunk";
      if (size == 0) return "it holds no samples";
      return std::nullopt;
    }
    // A 5-byte chunk moves on by 8 + 5 + 1 = 14.
    at += 8 + static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to even sizes
  }
  return format ? "it has no sample chunk" : "it has no format chunk";
}

}  // namespace plat
