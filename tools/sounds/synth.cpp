#include "synth.h"

#include <algorithm>
#include <cmath>

namespace snarlix_sounds {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kSampleRate;

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Adds `fn(t)` for t in [start, start + length) seconds; `wrap` folds what runs past the end back
// to the start, which is what makes a loop seamless.
template <class Fn>
void Mix(std::vector<float>& out, double start, double length, bool wrap, Fn fn) {
  const auto first = static_cast<long>(std::lround(start * kRate));
  const auto count = static_cast<long>(std::lround(length * kRate));
  const long size = static_cast<long>(out.size());
  for (long i = 0; i < count; ++i) {
    long at = first + i;
    if (at >= size) {
      if (!wrap) break;
      at %= size;
    }
    out[static_cast<std::size_t>(at)] += static_cast<float>(fn(static_cast<double>(i) / kRate));
  }
}

// A struck bell: a few inharmonic partials, the high ones dying first.
double Bell(double t, double f, double decay) {
  return std::exp(-t / decay) * (std::sin(2 * kPi * f * t) + 0.35 * std::sin(2 * kPi * f * 2.0 * t) * std::exp(-t / (decay * 0.4)) +
                                 0.15 * std::sin(2 * kPi * f * 3.01 * t) * std::exp(-t / (decay * 0.2)));
}

double Attack(double t, double a) { return t < a ? t / a : 1.0; }

// The background tune: 8 bars of 4/4 at 120 beats a minute (16 s), C - Am - F - G, a soft pad,
// a plucked bass and a music-box melody on the pentatonic scale.
std::vector<float> Background() {
  const double beat = 0.5;
  const double total = 32 * beat;
  std::vector<float> out(static_cast<std::size_t>(std::lround(total * kRate)), 0.0f);
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int roots[4] = {48, 45, 41, 43};
  for (int bar = 0; bar < 8; ++bar) {
    const int c = bar / 2;
    const double t0 = bar * 4 * beat;
    for (int n : chords[c]) {
      const double f = Midi(n);
      Mix(out, t0, 4 * beat + 0.6, true, [f](double t) {
        double env = Attack(t, 0.35) * std::exp(-t / 2.2) * (t > 2.0 ? std::max(0.0, 1.0 - (t - 2.0) / 0.6) : 1.0);
        return 0.045 * env * (std::sin(2 * kPi * f * t) + 0.25 * std::sin(2 * kPi * 2 * f * t + 0.3 * std::sin(2 * kPi * 0.5 * t)));
      });
    }
    for (int b = 0; b < 4; b += 2) {
      const double f = Midi(roots[c] + (b == 2 && bar % 2 == 1 ? 7 : 0));
      Mix(out, t0 + b * beat, 1.2, true, [f](double t) {
        return 0.12 * Attack(t, 0.01) * std::exp(-t / 0.35) * (std::sin(2 * kPi * f * t) + 0.2 * std::sin(2 * kPi * 2 * f * t));
      });
    }
  }
  // Melody: (beat, midi note, beats held); pentatonic C D E G A.
  struct Note {
    double at;
    int note;
  };
  const Note melody[] = {
      {0, 76},  {1, 79},  {2, 81},  {3, 79},  {4, 76},  {5.5, 74}, {6, 72},  {8, 72},  {9, 76},  {10, 74},
      {11, 72}, {12, 69}, {14, 72}, {16, 77}, {17, 76}, {18, 74}, {19, 72}, {20, 74}, {22, 76}, {24, 74},
      {25, 76}, {26, 79}, {27, 81}, {28, 79}, {29, 76}, {30, 74},
  };
  for (const Note& n : melody) {
    const double f = Midi(n.note);
    Mix(out, n.at * beat, 1.6, true, [f](double t) { return 0.10 * Attack(t, 0.004) * Bell(t, f, 0.45); });
  }
  return out;
}

// Lift: a short soft pop, a sine whose pitch falls quickly.
std::vector<float> Pop() {
  std::vector<float> out(static_cast<std::size_t>(0.14 * kRate), 0.0f);
  Mix(out, 0, 0.14, false, [](double t) {
    double phase = 2 * kPi * (380.0 * t + 520.0 * 0.025 * (1.0 - std::exp(-t / 0.025)));
    return 0.55 * Attack(t, 0.002) * std::exp(-t / 0.035) * std::sin(phase);
  });
  return out;
}

// A rope done: a bright two-note chime.
std::vector<float> Chime() {
  std::vector<float> out(static_cast<std::size_t>(1.1 * kRate), 0.0f);
  Mix(out, 0.0, 1.1, false, [](double t) { return 0.28 * Attack(t, 0.002) * Bell(t, Midi(88), 0.32); });
  Mix(out, 0.07, 1.0, false, [](double t) { return 0.24 * Attack(t, 0.002) * Bell(t, Midi(95), 0.28); });
  return out;
}

// Level done: a rising major arpeggio ending on a held chord.
std::vector<float> Arpeggio() {
  std::vector<float> out(static_cast<std::size_t>(1.8 * kRate), 0.0f);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const double f = Midi(notes[i]);
    Mix(out, i * 0.11, 1.8, false, [f](double t) { return 0.16 * Attack(t, 0.003) * Bell(t, f, 0.5); });
  }
  for (int n : {79, 84, 88}) {
    const double f = Midi(n);
    Mix(out, 0.46, 1.3, false, [f](double t) { return 0.10 * Attack(t, 0.005) * Bell(t, f, 0.45); });
  }
  return out;
}

// Button click: a tiny tick, a high sine with a burst of deterministic noise.
std::vector<float> Click() {
  std::vector<float> out(static_cast<std::size_t>(0.05 * kRate), 0.0f);
  std::uint32_t state = 0x2545F491u;
  Mix(out, 0, 0.05, false, [&state](double t) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    double noise = static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
    return Attack(t, 0.0008) * std::exp(-t / 0.006) * (0.35 * std::sin(2 * kPi * 1800.0 * t) + 0.15 * noise);
  });
  return out;
}

// One-shots end on a short fade so the last sample is silence, never a click.
std::vector<float> FadeOut(std::vector<float> v) {
  const std::size_t n = std::min<std::size_t>(v.size(), static_cast<std::size_t>(0.012 * kRate));
  for (std::size_t i = 0; i < n; ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
  return v;
}

void PutU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::vector<Sound> SynthesiseAll() {
  return {{"bg", Background()},
          {"xuanz", FadeOut(Pop())},
          {"wanc", FadeOut(Chime())},
          {"wancall", FadeOut(Arpeggio())},
          {"click", FadeOut(Click())}};
}

std::string EncodeWav(const std::vector<float>& samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string s;
  s.reserve(44 + dataBytes);
  s += "RIFF";
  PutU32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  PutU32(s, 16);
  PutU16(s, 1);  // PCM
  PutU16(s, 1);  // mono
  PutU32(s, kSampleRate);
  PutU32(s, kSampleRate * 2);
  PutU16(s, 2);
  PutU16(s, 16);
  s += "data";
  PutU32(s, dataBytes);
  for (float f : samples) {
    const long v = std::lround(std::clamp(static_cast<double>(f), -1.0, 1.0) * 32767.0);
    PutU16(s, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return s;
}

}  // namespace snarlix_sounds
