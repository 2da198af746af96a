// Internal to the toolkit: the parsed, validated form of a package's components. Loading turns
// JSON into these once; creating a component only copies from them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/gobject.h"
#include "platform/gui/transition.h"
#include "platform/gui/widgets.h"

namespace plat::gui {

struct GearDesc {
  std::string controller;
  bool hasVisible = false;
  std::vector<std::string> visiblePages;
  std::map<std::string, glm::vec2> position;
  std::map<std::string, std::string> text;
  std::map<std::string, Rgba> color;
};

struct ControllerDesc {
  std::string name;
  std::vector<std::string> pages;
  int selected = 0;
};

struct TransitionDesc {
  std::string name;
  std::vector<TransitionItem> items;
};

// One object, or a whole component (a component file is the ObjectDesc of its root).
struct ObjectDesc {
  ObjectKind kind = ObjectKind::Component;
  std::string name;
  std::set<std::string> given;  // the JSON keys present (instances override only these)

  glm::vec2 pos{0.0f}, size{0.0f}, scale{1.0f}, pivot{0.0f};
  float alpha = 1;
  bool visible = true, touchable = true;
  std::string group;
  std::vector<GearDesc> gears;

  // component and button
  std::string src;  // instance of a package component
  std::string escapeButton;  // a package component's child that Escape clicks (window roots)
  bool opaque = false;
  std::vector<ObjectDesc> children;
  std::vector<ControllerDesc> controllers;
  std::vector<TransitionDesc> transitions;

  // image, button, graph, list background
  ShapeStyle shape, selectedShape;
  std::string image;
  Rgba color{1, 1, 1, 1};

  // text (and button title): given as is, or by key in the package's strings
  std::string text, textKey;
  std::vector<std::string> textArgs;
  TextStyle textStyle;

  // button
  std::string icon, controller, sound;
  int page = 0;  // -1 = toggle
  float pressedScale = 0.94f;
  float titleInset = 0;  // room on the left for an icon laid over the button

  // loader
  std::string url;
  LoaderFill fill = LoaderFill::Scale;

  // list
  std::string item;
  ListLayout layout = ListLayout::Column;
  ScrollDir scroll = ScrollDir::Vertical;
  int columns = 0, items = 0;
  float lineGap = 0, colGap = 0, padding = 0;

  // progress
  double min = 0, max = 100, value = 0;
  ShapeStyle track, fillShape;
  ProgressTitle titleType = ProgressTitle::None;
  TextStyle titleStyle;

  // graph
  float unitsPerWorld = 100;
};

struct ComponentDesc {
  ObjectDesc root;
};

}  // namespace plat::gui
