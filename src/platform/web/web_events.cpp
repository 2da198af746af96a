/*
 * Carries browser events from JavaScript listeners into the engine. A listener filters its event
 * and calls an exported C function, which passes it to the current PageEvents through g_events, or
 * drops it when there is none; PageEvents then converts it and calls Input or Engine. The
 * listeners are installed once and stay, so g_events alone decides whether events reach the game.
 */
#include "platform/web/web_events.h"

#include <emscripten/emscripten.h>

#include <cassert>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/web/web_canvas.h"

namespace plat::web {

namespace {

// Not owned: the constructor sets it and the destructor clears it. The exported functions have no
// other way to find the object, as the page's listeners hold no pointer to it.
PageEvents* g_events = nullptr;

// The listeners live as long as the page; they call back only while a PageEvents exists.
EM_JS(void, snarlix_listen_to_page, (const char* selector), {
  const canvas = document.querySelector(UTF8ToString(selector));
  let owner = null;  // pointerId of the contact that owns the game pointer
  let historyEntry = false;
  const keepHistoryEntry = () => {
    if (historyEntry) return;
    historyEntry = true;
    history.pushState({snarlix : true}, "");
  };
  // (No destructuring or shorthand properties in these bodies: emscripten's JS minifier mangles them.)
  const send = (phase, e) => {
    const r = canvas.getBoundingClientRect();
    _snarlix_web_pointer(phase, e.clientX - r.left, e.clientY - r.top, e.pointerType === 'mouse' ? 1 : 0);
  };
  canvas.addEventListener('pointerdown', (e) => {
    keepHistoryEntry();
    if (owner !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
    owner = e.pointerId;
    try {
      // The browser throws when the contact has already ended. Swallowing that lets the press
      // below still be sent; only the capture is lost.
      canvas.setPointerCapture(e.pointerId);
    } catch (_) {
    }
    send(0, e);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', (e) => {
    if (owner !== null ? e.pointerId !== owner : e.pointerType !== 'mouse') return;
    send(1, e);
  });
  const release = (phase) => (e) => {
    if (e.pointerId !== owner) return;
    owner = null;
    send(phase, e);
  };
  canvas.addEventListener('pointerup', release(2));
  canvas.addEventListener('pointercancel', release(3));
  canvas.addEventListener('pointerleave', (e) => {
    if (e.pointerType === 'mouse' && owner === null) _snarlix_web_hover_ends();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Wheel steps as SDL counts them: one notch is about 100 pixels (or 3 lines); +y is away from
  // the user, the opposite of the page's deltaY.
  canvas.addEventListener('wheel', (e) => {
    const unit = e.deltaMode === 1 ? 3 : e.deltaMode === 2 ? 0.1 : 100;
    _snarlix_web_wheel(e.deltaX / unit, -e.deltaY / unit);
    e.preventDefault();
  }, {passive : false});
  window.addEventListener('keydown', (e) => {
    keepHistoryEntry();
    if (e.key !== 'Escape' || e.repeat) return;
    e.preventDefault();
    _snarlix_web_escape();
  });
  window.addEventListener('popstate', () => {
    historyEntry = false;
    _snarlix_web_back();
    keepHistoryEntry();
  });
  document.addEventListener('visibilitychange', () => _snarlix_web_visibility(document.hidden ? 1 : 0));
});

}  // namespace

// Canvas, Input and Engine are kept by reference and must outlive this object. g_events is set
// before the listeners are installed, so the first event already finds its receiver.
PageEvents::PageEvents(const Canvas& canvas, Input& input, Engine& engine)
    : canvas_(canvas), input_(input), engine_(engine) {
  assert(!g_events && "one PageEvents at a time");
  g_events = this;
  // Shared by all instances: a PageEvents made after an earlier one was destroyed reuses the
  // listeners. Installing them again would deliver every event twice.
  static bool listening = false;
  if (!listening) snarlix_listen_to_page("#canvas");
  listening = true;
  // visibilitychange reports only changes, so a page opened in a background tab has to be asked
  // once; otherwise the engine would run unpaused until the first switch.
  if (EM_ASM_INT({ return document.hidden ? 1 : 0; })) Visibility(true);
}

PageEvents::~PageEvents() {
  if (g_events == this) g_events = nullptr;
}

// Up and Cancel both end as PointerUp, so Input is never left holding a press after the browser
// takes a gesture over. They leave the hover state as the last Down or Move set it.
void PageEvents::Pointer(PointerPhase phase, float cssX, float cssY, bool mouse) {
  const glm::vec2 p = canvas_.ToScreen(cssX, cssY);
  // Hover is shown only where there is a mouse; a finger that touches ends it.
  if (phase == PointerPhase::Down || phase == PointerPhase::Move) input_.SetPointerHovers(mouse);
  switch (phase) {
    case PointerPhase::Down: input_.PointerDown(p); break;
    case PointerPhase::Move: input_.PointerMove(p); break;
    case PointerPhase::Up:
    case PointerPhase::Cancel: input_.PointerUp(p); break;
  }
}

void PageEvents::Back() { input_.PressBackKey(); }
void PageEvents::Escape() { input_.PressEscapeKey(); }
void PageEvents::HoverEnds() { input_.SetPointerHovers(false); }
// Steps, not pixels: the listener has already divided and flipped them, so a deltaY of 100 pixels,
// or of 3 lines, arrives here as stepsY = -1.
void PageEvents::Wheel(float stepsX, float stepsY) { input_.AddScroll({stepsX, stepsY}); }

void PageEvents::Visibility(bool hidden) { engine_.SetPaused(hidden); }

}  // namespace plat::web

extern "C" {
// Called only from JavaScript, under the name with a leading underscore: extern "C" keeps the name
// plain, and EMSCRIPTEN_KEEPALIVE stops the linker from dropping a function no C++ code calls. The
// phase numbers must match PointerPhase; values outside 0 to 3 are ignored before the cast.
EMSCRIPTEN_KEEPALIVE void snarlix_web_pointer(int phase, double x, double y, int mouse) {
  if (plat::web::g_events && phase >= 0 && phase <= 3)
    plat::web::g_events->Pointer(static_cast<plat::web::PageEvents::PointerPhase>(phase), static_cast<float>(x),
                                 static_cast<float>(y), mouse != 0);
}
EMSCRIPTEN_KEEPALIVE void snarlix_web_escape() {
  if (plat::web::g_events) plat::web::g_events->Escape();
}
EMSCRIPTEN_KEEPALIVE void snarlix_web_hover_ends() {
  if (plat::web::g_events) plat::web::g_events->HoverEnds();
}
EMSCRIPTEN_KEEPALIVE void snarlix_web_wheel(double x, double y) {
  if (plat::web::g_events) plat::web::g_events->Wheel(static_cast<float>(x), static_cast<float>(y));
}
// Runs inside the popstate listener, after the browser has used up the page's history entry and
// before the listener adds the next one. That entry is put back even when no PageEvents exists.
EMSCRIPTEN_KEEPALIVE void snarlix_web_back() {
  if (plat::web::g_events) plat::web::g_events->Back();
}
EMSCRIPTEN_KEEPALIVE void snarlix_web_visibility(int hidden) {
  if (plat::web::g_events) plat::web::g_events->Visibility(hidden != 0);
}
}
