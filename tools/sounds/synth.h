// Our own sounds, synthesised from fixed recipes: the same program always writes the same bytes,
// so the WAV assets can be checked against a fresh render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snarlix_sounds {

constexpr int kSampleRate = 22050;  // mono, 16-bit PCM: small files, plenty for these sounds

struct Sound {
  std::string name;  // the audio item: assets/Sounds/<name>.wav
  std::vector<float> samples;  // -1..1
};

// "bg", "xuanz", "wanc", "wancall", "click", in that order.
std::vector<Sound> SynthesiseAll();

// A complete RIFF/WAVE file of 16-bit mono PCM at kSampleRate.
std::string EncodeWav(const std::vector<float>& samples);

}  // namespace snarlix_sounds
