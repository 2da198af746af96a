// A panel: a group of windows sharing UI packages. Entering loads the packages and opens the
// first window.
#pragma once

#include <any>
#include <string>
#include <vector>


class PanelBase {
 public:
  std::any PanelData;     // handed over by GoToPanel; nothing in the game reads it
  std::string PanelName;  // the name the panel was created under

  virtual ~PanelBase() = default;

  virtual std::string FirstWinName() const = 0;
  virtual bool IsUnLoad() const = 0;
  virtual std::string PackageName() const = 0;
  // Resource paths of the UI packages to load on entry; empty entries are skipped.
  virtual std::vector<std::string> AssetsGroup() const = 0;

  void Enter();
  // Runs on entry once the packages are loaded, before the first window opens: a panel whose
  // windows need something of them throws plat::DataError when it is missing.
  virtual void CheckPackages() const {}
  void Leave();
  void SetData(std::any data);
  void OnDestroy() {}
};
