#include "platform/audio/sdl_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/wav_layout.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace plat {

namespace {
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);  // sockets too, which an ifstream cannot open
}

// On Linux with no sound server and no sound card, SDL's ALSA probe makes alsa-lib print a page
// of errors before SDL gives up; we know the answer already and keep it to our one line.
bool NoSoundAnywhere() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return false;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    const std::string dir = run;
    if (FileExists(dir + "/pulse/native") || FileExists(dir + "/pipewire-0")) return false;
  }
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  return !cards || !std::getline(cards, first) || first.find("no soundcards") != std::string::npos;
#else
  return false;
#endif
}
}  // namespace

SdlAudioPlayer::SdlAudioPlayer() {
  if (NoSoundAnywhere()) {
    Log("audio: no audio device (no sound server or sound card), playing silently");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log(std::string("audio: no audio device (") + SDL_GetError() + "), playing silently");
    return;
  }
  ownsSubsystem_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = format_.rate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(format_.channels);
  want.samples = 1024;
  want.callback = &SdlAudioPlayer::Callback;
  want.userdata = this;
  // Let SDL convert to whatever the device wants; we always mix float stereo at 44.1 kHz.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log(std::string("audio: no audio device (") + SDL_GetError() + "), playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioPlayer::SdlAudioPlayer(MixFormat format) : format_(format), manual_(true) {}

SdlAudioPlayer::~SdlAudioPlayer() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioPlayer::Lock() {
  if (device_) SDL_LockAudioDevice(device_);
}
void SdlAudioPlayer::Unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

const SdlAudioPlayer::Clip* SdlAudioPlayer::Load(const std::string& item) {
  auto it = clips_.find(item);
  if (it != clips_.end()) return it->second.get();
  std::unique_ptr<Clip>& slot = clips_[item];
  // Item names come from the game's code, but a name is still never allowed to leave the assets
  // folder: ResolveResource refuses absolute paths and "..".
  auto bytes = ReadResource("Sounds/" + item, ".wav");
  if (!bytes) {
    Log("audio: no sound \"" + item + "\" (assets/Sounds/" + item + ".wav)");
    return nullptr;
  }
  if (auto problem = WavLayoutProblem(*bytes)) {
    Log("audio: assets/Sounds/" + item + ".wav is not a readable WAV (" + *problem + ")");
    return nullptr;
  }
  SDL_AudioSpec wavFormat{};
  Uint8* pcm = nullptr;
  Uint32 len = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  const bool loaded = SDL_LoadWAV_RW(rw, 1, &wavFormat, &pcm, &len) != nullptr;
  if (!loaded || len == 0) {  // no samples would mean copying from a null buffer below
    Log("audio: assets/Sounds/" + item + ".wav is not a readable WAV (" + (loaded ? "it holds no samples" : SDL_GetError()) + ")");
    if (loaded) SDL_FreeWAV(pcm);
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, static_cast<Uint8>(format_.channels),
                        format_.rate) < 0) {
    Log("audio: assets/Sounds/" + item + ".wav cannot be converted (" + SDL_GetError() + ")");
    SDL_FreeWAV(pcm);
    return nullptr;
  }
  std::vector<Uint8> buf(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(buf.data(), pcm, len);
  SDL_FreeWAV(pcm);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    Log("audio: assets/Sounds/" + item + ".wav cannot be converted (" + SDL_GetError() + ")");
    return nullptr;
  }
  const int outBytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
  auto clip = std::make_unique<Clip>();
  clip->samples.resize(static_cast<std::size_t>(outBytes) / sizeof(float));
  std::memcpy(clip->samples.data(), buf.data(), clip->samples.size() * sizeof(float));
  clip->frames = static_cast<long>(clip->samples.size()) / format_.channels;
  slot = std::move(clip);
  return slot.get();
}

void SdlAudioPlayer::DoPlay(const PlayRequest& r) {
  if (!device_ && !manual_) return;  // silent: nobody would hear it
  const Clip* clip = Load(r.item);
  if (!clip || clip->frames == 0) return;
  // The game says what loops. Only a looping item on the music track is "the music", of which one
  // plays at a time; a one-shot on that track (the lift's click) plays once beside it.
  const bool music = r.track == "music";
  const bool replacesMusic = music && r.loop;
  Voice v;
  v.clip = clip;
  v.volume = std::clamp(r.volume, 0.0f, 1.0f);
  v.loop = r.loop;
  v.music = music;
  v.delay = std::max(0L, std::lround(r.delay * static_cast<float>(format_.rate)));
  v.position = std::max(0L, std::lround(r.startTime * static_cast<float>(format_.rate)));
  if (v.position >= clip->frames) {
    if (!v.loop) return;  // starting past the end of a one-shot: nothing to hear
    v.position %= clip->frames;
  }
  Lock();
  Voice* slot = nullptr;
  for (Voice& o : voices_) {
    if (replacesMusic && o.clip && o.music && o.loop) o.clip = nullptr;  // one music at a time
    if (!slot && !o.clip) slot = &o;
  }
  if (!slot) {  // all busy: the sound effect nearest its end makes room
    long bestLeft = -1;
    for (Voice& o : voices_) {
      long left = o.loop ? 1L << 40 : o.clip->frames - o.position;
      if (!slot || left < bestLeft) slot = &o, bestLeft = left;
    }
  }
  *slot = v;
  Unlock();
}

void SdlAudioPlayer::StopTrack(const std::string& track) {
  Lock();
  for (Voice& v : voices_)
    if (v.clip && v.music == (track == "music")) v.clip = nullptr;
  Unlock();
}

int SdlAudioPlayer::PlayingCount() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.clip ? 1 : 0;
  return n;
}

void SdlAudioPlayer::Mix(float* out, int frames) {
  const int ch = format_.channels;
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * ch, 0.0f);
  for (Voice& v : voices_) {
    if (!v.clip) continue;
    long f = 0;
    if (v.delay > 0) {
      const long wait = std::min<long>(v.delay, frames);
      v.delay -= wait;
      f = wait;
    }
    const float* src = v.clip->samples.data();
    while (f < frames && v.clip) {
      const long n = std::min<long>(frames - f, v.clip->frames - v.position);
      float* dst = out + f * ch;
      const float* s = src + v.position * ch;
      for (long i = 0; i < n * ch; ++i) dst[i] += s[i] * v.volume;
      f += n;
      v.position += n;
      if (v.position >= v.clip->frames) {
        if (v.loop)
          v.position = 0;
        else
          v.clip = nullptr;
      }
    }
  }
  for (long i = 0; i < static_cast<long>(frames) * ch; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudioPlayer::Callback(void* self, unsigned char* stream, int bytes) {
  auto* p = static_cast<SdlAudioPlayer*>(self);
  p->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / p->format_.channels);
}

}  // namespace plat
