// The real game in a desktop window for the screenshot programs (not tests): real assets, a fresh
// save in a temporary folder removed at the end, a fixed seed, and frames, clicks by
// "Window/object" and pictures through the desktop shell's screenshot mode. A click that finds
// nothing or a picture that is not written makes Result() 1, so a broken flow does not pass
// silently for a set of pictures.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/desktop_shell.h"
#include "app/game_app.h"
#include "platform/gui/root.h"
#include "platform/runtime/runtime.h"

namespace shots {

class ShotSession {
 public:
  // `name` names the save folder; `language` empty: the machine's own.
  ShotSession(std::filesystem::path out, const std::string& name, const std::string& language = "")
      : out_(std::move(out)),
        data_(std::filesystem::temp_directory_path() / ("snarlix_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(out_);
    snarlix_app::RegisterAllComponents();
    plat::RuntimeDef def;
    def.headless = false;
    def.dataDir = data_.string();
    def.seed = 3;
    def.assetsDir = std::string(SNARLIX_SOURCE_DIR) + "/assets";
    if (!language.empty()) def.engine.systemLanguage = language;
    rt_ = std::make_unique<plat::Runtime>(def);
  }
  ~ShotSession() {
    rt_.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }

  plat::Runtime& Runtime() { return *rt_; }
  // The board scene, once the save holds what the pictures need.
  void LoadBoard() { rt_->LoadScene("scenes/board"); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt_->Frame(plat::Runtime::kFixedStep);
  }
  // `frames` frames in the window, the last one written to OUT_DIR/name.
  void Shot(const char* name, long frames = 2) {
    snarlix_app::DesktopOptions o;
    o.screenshot = (out_ / name).string();
    o.frames = frames;
    if (snarlix_app::RunDesktop(*rt_, o) != 0) rc_ = 1;
  }
  void Click(const std::string& path) {
    if (!rt_->ui().ClickByPath(path)) {
      std::fprintf(stderr, "cannot click %s\n", path.c_str());
      rc_ = 1;
    }
  }
  int Result() const { return rc_; }

 private:
  std::filesystem::path out_;
  std::filesystem::path data_;
  std::unique_ptr<plat::Runtime> rt_;
  int rc_ = 0;
};

}  // namespace shots
