// Feeds arbitrary bytes to the UI package loader as the text of a package.json. A bad package must
// end in plat::DataError; an accepted one must build every component and produce a draw list
// without any other failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/fatal.h"
#include "platform/gui/gobject.h"
#include "platform/gui/root.h"
#include "platform/gui/transition.h"
#include "platform/tween/tween.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static plat::Engine engine;
  plat::TweenManager tweens;
  plat::gui::Root root;
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto& pkg = root.Packages().AddPackageFromJson(text, "/nonexistent", "fuzz");
    for (const auto& name : pkg.ComponentNames()) {
      auto com = pkg.CreateComponent(name);
      if (!com) __builtin_trap();  // listed but not creatable
      for (const auto& c : com->Controllers()) {
        for (int i = 0; i < c->PageCount(); ++i) c->SetSelectedIndex(i);
      }
      for (const auto& t : com->Transitions()) {
        t->Play();
        t->Advance(0.25f);
        t->Stop();
      }
      root.AddChild(std::move(com));
    }
    plat::gui::DrawList dl;
    root.Update(1.0f / 60);
    root.BuildDrawList(dl);
  } catch (const plat::DataError&) {
    // the documented outcome for a bad package
  }
  return 0;
}
