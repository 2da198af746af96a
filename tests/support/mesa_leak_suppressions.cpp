// Linked into every test program that renders with Mesa's software rasteriser.
//
// Mesa (and LLVM inside it) keeps a few allocations for the life of the process; they are not
// ours, and the sanitizer build must not fail over them. The driver is unloaded before the leak
// check runs, which would leave its frames nameless, so it is pinned.
#include <dlfcn.h>

#include <initializer_list>

namespace {
[[maybe_unused]] const bool kDriverPinned = [] {
  // SDL loads the GL and EGL libraries itself and unloads them at SDL_Quit; pin those too.
  for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so",
                          "libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0",
                          "libGLdispatch.so.0", "libglapi.so.0"})
    dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
  return true;
}();
}  // namespace

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\nleak:swrast_dri\nleak:libgallium\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\n"
         "leak:libEGL.so\nleak:libGLX.so\nleak:libGL.so\nleak:libGLdispatch\n"
         // SDL's X11 video driver talks to D-Bus, which keeps its connection buffer for the process.
         "leak:libdbus-1\n";
}
