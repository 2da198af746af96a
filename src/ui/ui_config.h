// The UI design resolution (portrait).
#pragma once

#include <string>

#include "rules/singleton.h"

class UiConfig : public Singleton<UiConfig> {
 public:
  std::string DefaultPanel = "LoadingPanel";  // no operation reads it
  int DefaultResolutionX = 750;
  int DefaultResolutionY = 1334;

 protected:
  friend class Singleton<UiConfig>;
  UiConfig() = default;
};
