#include "platform/render/window.h"

#include <SDL2/SDL.h>
#include "platform/render/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace plat::render {

namespace {
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// SDL falls back to its offscreen or dummy driver when no display server answers. Nobody asked
// for those in a desktop run, so that is "no display".
bool IsHeadlessDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string& error) {
  const bool driverChosen = EnvSet("SDL_VIDEODRIVER");
  const bool displayNamed = EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
  if (def.offscreen && !driverChosen && !displayNamed) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#if defined(__linux__) && !defined(__ANDROID__)
  // Without a display named, SDL would probe Wayland (which complains on stderr) and then fall
  // back to its offscreen driver; we can say "no display" straight away. A console driver such
  // as kmsdrm is still there for whoever names it in SDL_VIDEODRIVER.
  if (!def.offscreen && !driverChosen && !displayNamed) {
    error = "no display available; run with --headless";
    return nullptr;
  }
#endif
  // Touch screens: SDL turns touches into mouse events as well; we read fingers ourselves and
  // drop the copies (SDL_TOUCH_MOUSEID), and want no touches made from the mouse either.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display available (") + SDL_GetError() + "); run with --headless";
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!def.offscreen && !driverChosen && IsHeadlessDriver(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display available; run with --headless";
    return nullptr;
  }

  std::unique_ptr<Window> w(new Window());
  w->def_ = def;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The high path draws into its own multisampled target; the low path draws straight into the
  // window, which then needs depth and stencil of its own (the renderer checks what it got).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  int width = def.designWidth, height = def.designHeight;
  if (!def.offscreen) {
    SDL_Rect usable{0, 0, def.designWidth, def.designHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      // Leave room for the title bar and the frame, which the usable bounds do not exclude.
      double scale = std::min(usable.w * 0.95 / def.designWidth, usable.h * 0.92 / def.designHeight);
      width = std::max(1, static_cast<int>(std::lround(def.designWidth * scale)));
      height = std::max(1, static_cast<int>(std::lround(def.designHeight * scale)));
    }
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= def.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
  if (def.fullscreen && !def.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + "); run with --headless";
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  if (def.vsync && !def.offscreen) w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  if (!def.offscreen) SDL_SetWindowMinimumSize(w->window_, 150, 150);
  SDL_GL_GetDrawableSize(w->window_, &w->drawableW_, &w->drawableH_);
  w->area_ = FitViewport(w->drawableW_, w->drawableH_, def.designWidth, def.designHeight);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const char* Window::VideoDriver() const { return SDL_GetCurrentVideoDriver(); }

void Window::SyncScreenSize(Engine& engine) {
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  area_ = FitViewport(drawableW_, drawableH_, def_.designWidth, def_.designHeight);
  if (area_.width > 0 && area_.height > 0) engine.SetScreenSize(area_.width, area_.height);
}

void Window::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) {
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  // A window manager gives the window its old size back; without one (a bare X server, a kiosk)
  // it would stay as large as the display, so the size and place are put back here.
  if (windowedW_ > 0 && windowedH_ > 0) {
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

glm::vec2 Window::ToScreen(float windowX, float windowY) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(drawableW_) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(drawableH_) / static_cast<float>(wh) : 1.0f;
  const float px = windowX * sx, py = windowY * sy;
  return {px - static_cast<float>(area_.x), static_cast<float>(drawableH_) - py - static_cast<float>(area_.y)};
}

void Window::UpdatePause(Engine& engine) { engine.SetPaused(!focused_ || minimized_); }

bool Window::HandleEvent(const SDL_Event& e, Input& input, Engine& engine) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return false;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; UpdatePause(engine); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; UpdatePause(engine); break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; UpdatePause(engine); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimized_ = false; redraw_ = true; UpdatePause(engine); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: SyncScreenSize(engine); redraw_ = true; break;
        case SDL_WINDOWEVENT_EXPOSED: redraw_ = true; break;
        case SDL_WINDOWEVENT_LEAVE: input.SetPointerHovers(false); break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && finger_ < 0)
        input.PointerDown(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && finger_ < 0)
        input.PointerUp(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0) {
        input.PointerMove(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        input.SetPointerHovers(true);
      }
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
        // Touchpads send fractions; "flipped" (natural scrolling) reports the opposite sign.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input.AddScroll(glm::vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_, &ww, &wh);
      glm::vec2 p = ToScreen(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      const long long id = static_cast<long long>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        if (finger_ >= 0 || input.PointerHeld()) break;  // one pointer: later fingers are ignored
        finger_ = id;
        input.SetPointerHovers(false);
        input.PointerDown(p);
      } else if (id == finger_) {
        if (e.type == SDL_FINGERMOTION) {
          input.PointerMove(p);
        } else {
          input.PointerUp(p);
          finger_ = -1;
        }
      }
      break;
    }
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      const SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_ESCAPE) input.PressEscapeKey();
      if (k == SDLK_AC_BACK) input.PressBackKey();
      if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) ToggleFullscreen();
      break;
    }
    default:
      break;
  }
  return true;
}

bool Window::PumpEvents(Input& input, Engine& engine) {
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e))
    if (!HandleEvent(e, input, engine)) open = false;
  return open;
}

}  // namespace plat::render
