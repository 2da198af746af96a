// snarlix_sounds DIR          writes the game's sounds as DIR/<name>.wav
// snarlix_sounds --check DIR  renders them again and fails, naming the file, where DIR differs
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "synth.h"

// Renders each sound in memory, encodes it as a WAV and then either compares those bytes with the
// file on disk or replaces the file. A check goes on past a mismatch and counts it, so one run
// lists them all, while a failed write stops at once. The exit code is 0 for success, 1 for a
// mismatch or failed write and 2 for wrong arguments.
int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: snarlix_sounds [--check] DIR\n");
    return 2;
  }
  const std::string dir = argv[argc - 1];
  int failures = 0;
  for (const auto& sound : snarlix_sounds::SynthesiseAll()) {
    const std::string bytes = snarlix_sounds::EncodeWav(sound.samples);
    const std::string path = dir + "/" + sound.name + ".wav";
    if (check) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream have;
      have << in.rdbuf();
      // A missing file leaves `in` failed from the open, so it is reported just like one with
      // other bytes.
      if (!in || have.str() != bytes) {
        std::fprintf(stderr, "%s: differs from a fresh render; run snarlix_sounds %s and commit it\n", path.c_str(), dir.c_str());
        ++failures;
      }
    } else {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
        return 1;
      }
      std::printf("%s  %.2f s  %zu bytes\n", path.c_str(), static_cast<double>(sound.samples.size()) / snarlix_sounds::kSampleRate,
                  bytes.size());
    }
  }
  return failures ? 1 : 0;
}
