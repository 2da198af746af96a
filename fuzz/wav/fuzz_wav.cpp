// The WAV loader's first line of defence fed arbitrary bytes: the layout check accepts a file
// only when every chunk it declares fits, and then SDL's decoder (the loader's next step) must
// decode it without reading past it or producing more samples than the file could hold.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/audio/wav_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (plat::WavLayoutProblem(bytes)) return 0;
  SDL_AudioSpec format{};
  Uint8* pcm = nullptr;
  Uint32 len = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (SDL_LoadWAV_RW(rw, 1, &format, &pcm, &len)) {
    // Samples the file does not hold. Decoding may widen what it holds: 24-bit samples come out as
    // 32-bit ones, a-law and mu-law bytes as 16-bit samples, 4-bit ADPCM codes as 16-bit samples
    // (four bytes out for each byte in, the widest).
    if (len > 4 * size) std::abort();
    SDL_FreeWAV(pcm);
  }
  return 0;
}
