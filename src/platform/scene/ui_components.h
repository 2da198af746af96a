// Text and pictures on scene objects (not the UI toolkit's windows): a Text, an Image with a
// size of its own, and a SpriteRenderer. The game's localization components act on these.
//
// Scene files name them "Text", "Image" and "SpriteRenderer" once RegisterUiSceneComponents()
// has run; a picture field is { "name": "logo_en", "size": [w, h] } (size in pixels, the
// picture's native size).
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace plat {

class LoadContext;

// A picture: which image it is and how large it is drawn at its native size.
struct Sprite {
  std::string name;
  glm::vec2 nativeSize{0.0f};
};
using SpritePtr = std::shared_ptr<const Sprite>;

SpritePtr MakeSprite(std::string name, glm::vec2 nativeSize);

class Text : public Component {
 public:
  std::string text;
  glm::vec4 color{0, 0, 0, 1};
  int fontSize = 28;
};

class Image : public Component {
 public:
  SpritePtr sprite;
  glm::vec2 size{100.0f, 100.0f};
  glm::vec4 color{1, 1, 1, 1};

  // Sizes the image to its picture's native size; without a picture nothing changes.
  void SetNativeSize();
};

class SpriteRenderer : public Component {
 public:
  SpritePtr sprite;
  glm::vec4 color{1, 1, 1, 1};
};

// Reads a picture field of the component being loaded; a missing field gives nullptr. A bad one
// throws DataError naming the file and field.
SpritePtr ReadSprite(LoadContext& ctx, const char* field);

// Registers "Text", "Image" and "SpriteRenderer" with the scene loader. Idempotent.
void RegisterUiSceneComponents();

}  // namespace plat
