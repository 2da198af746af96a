/*
 * Bridges play and stop requests to JavaScript functions kept on Module.snarlixAudio, beside the
 * audio context, the decoded buffers, the playing sources and at most one waiting music request.
 * The player's constructor creates that object, and g_available keeps later calls away when it
 * could not. A request is resolved to a file path and clamped, then started if the context is
 * running, kept if it is music, or dropped.
 */
#include "platform/audio/web_audio.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace plat {

namespace {

// The item "bg" counts as music on whatever track it is asked for.
bool IsMusic(const std::string& item, const std::string& track) { return track == "music" || item == "bg"; }

// Returns 0 when the browser has no Web Audio at all.
EM_JS(int, snarlix_audio_open, (), {
  const Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return 0;
  const audio = Module.snarlixAudio = {ctx : null, decoded : new Map(), playing : new Set(), waitingMusic : null};
  const unlock = () => {
    if (!audio.ctx) audio.ctx = new Ctx();
    if (audio.ctx.state !== 'running') audio.ctx.resume().then(() => {
      const m = audio.waitingMusic;
      audio.waitingMusic = null;
      if (m) audio.start(m);
    });
  };
  for (const type of ['pointerdown', 'keydown', 'touchend']) window.addEventListener(type, unlock, {capture : true});
  audio.decode = (path) => {
    if (!audio.decoded.has(path)) {
      const bytes = FS.readFile(path);
      // The slice copies just this file's bytes, since the array may view a larger buffer and
      // decodeAudioData detaches the one it gets. The map keeps the promise, so a second request
      // during decoding shares it.
      audio.decoded.set(path, audio.ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)));
    }
    return audio.decoded.get(path);
  };
  audio.stop = (music) => {
    for (const p of Array.from(audio.playing)) {
      if (p.music !== music) continue;
      audio.playing.delete(p);
      try {
        // Stopping a source that has already ended must not keep the loop from reaching the
        // others.
        p.source.stop();
      } catch (_) {
      }
    }
    if (music) audio.waitingMusic = null;
  };
  audio.start = (r) => {
    if (r.music) audio.stop(true);
    audio.decode(r.path).then((buffer) => {
      const ctx = audio.ctx;
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = r.loop;
      const gain = ctx.createGain();
      gain.gain.value = r.volume;
      source.connect(gain).connect(ctx.destination);
      let offset = r.offset;
      if (offset >= buffer.duration) {
        if (!r.loop) return;  // starting past the end of a one-shot: nothing to hear
        // A looping 3-second clip asked to start at 7 seconds starts at 7 % 3 = 1.
        offset %= buffer.duration;
      }
      const p = {source : source, music : r.music};
      audio.playing.add(p);
      source.onended = () => audio.playing.delete(p);
      source.start(ctx.currentTime + r.delay, offset);
    }, (e) => console.warn('audio: ' + r.path + ' cannot be decoded (' + e + ')'));
  };
  return 1;
});

EM_JS(void, snarlix_audio_play, (const char* path, float volume, float delay, float offset, int loop, int music), {
  const audio = Module.snarlixAudio;
  const r = {path : UTF8ToString(path), volume : volume, delay : delay, offset : offset, loop : loop !== 0, music : music !== 0};
  if (audio.ctx && audio.ctx.state === 'running') {
    // Decoding needs the context, so start is reached only once one exists.
    audio.start(r);
  } else if (r.music) {
    // A later music request overwrites this one, so only the newest starts on unlock.
    audio.waitingMusic = r;
  }
});

EM_JS(void, snarlix_audio_stop, (int music), { Module.snarlixAudio.stop(music !== 0); });

bool g_available = false;

}  // namespace

WebAudioPlayer::WebAudioPlayer() {
  g_available = snarlix_audio_open() != 0;
  if (!g_available) Log("audio: this browser has no Web Audio, playing silently");
}

void WebAudioPlayer::DoPlay(const PlayRequest& r) {
  if (!g_available) return;
  // Item names come from the game's code; ResolveResource still keeps them inside the assets.
  auto path = ResolveResource("Sounds/" + r.item, ".wav");
  if (!path) {
    // insert reports true only for a new name, which limits the log to one line per item.
    if (missing_.insert(r.item).second) Log("audio: no sound \"" + r.item + "\" (assets/Sounds/" + r.item + ".wav)");
    return;
  }
  const bool music = IsMusic(r.item, r.track);
  // The path pointer has to live only for this call, as UTF8ToString copies the text at once.
  // Music loops even when the request does not ask for it.
  snarlix_audio_play(path->c_str(), std::clamp(r.volume, 0.0f, 1.0f), std::max(0.0f, r.delay),
                     std::max(0.0f, r.startTime), (r.loop || music) ? 1 : 0, music ? 1 : 0);
}

void WebAudioPlayer::StopTrack(const std::string& track) {
  // Track names are not kept with the sources, so a name other than "music" stops every playing
  // source that is not music.
  if (g_available) snarlix_audio_stop(track == "music" ? 1 : 0);
}

}  // namespace plat
