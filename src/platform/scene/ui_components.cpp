/*
 * Provides the text and picture components and the factories that read them from scene files.
 * RegisterUiSceneComponents has to run before a file using these types is loaded, since the loader
 * rejects unknown type names. Image and SpriteRenderer both get their picture through ReadSprite,
 * which returns a shared, read-only Sprite or null.
 */
#include "platform/scene/ui_components.h"

#include "platform/engine/json_float.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"

namespace plat {

SpritePtr MakeSprite(std::string name, glm::vec2 nativeSize) {
  return std::make_shared<const Sprite>(Sprite{std::move(name), nativeSize});
}

void Image::SetNativeSize() {
  if (sprite) size = sprite->nativeSize;
}

// A missing field and an explicit null both mean no picture. A picture without "size" gets a
// native size of (0, 0).
SpritePtr ReadSprite(LoadContext& ctx, const char* field) {
  if (!ctx.Has(field)) return nullptr;
  const nlohmann::json& j = ctx.Raw(field);
  if (j.is_null()) return nullptr;
  // The order of the tests matters: get_ref may only run once the name is known to be a text.
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || j["name"].get_ref<const std::string&>().empty())
    ctx.Fail(field, "must be a picture { \"name\": text, \"size\": [w, h] }");
  glm::vec2 size(0.0f);
  if (j.contains("size")) {
    const auto& s = j["size"];
    if (!s.is_array() || s.size() != 2 || !IsJsonFloat(s[0]) || !IsJsonFloat(s[1]) || s[0].get<float>() < 0 ||
        s[1].get<float>() < 0)
      ctx.Fail(field, "\"size\" must be [w, h], not negative");
    size = {s[0].get<float>(), s[1].get<float>()};
  }
  return MakeSprite(j["name"].get<std::string>(), size);
}

void RegisterUiSceneComponents() {
  RegisterComponentType("Text", [](GameObject& go, LoadContext& ctx) -> Component* {
    auto* t = go.AddComponent<Text>();
    t->text = ctx.Text("text", "");
    // The defaults of the class serve as fallbacks, so they are kept in one place.
    t->color = ctx.Color("color", t->color);
    t->fontSize = ctx.Int("fontSize", t->fontSize);
    return t;
  });
  RegisterComponentType("Image", [](GameObject& go, LoadContext& ctx) -> Component* {
    auto* img = go.AddComponent<Image>();
    img->sprite = ReadSprite(ctx, "sprite");
    if (ctx.Has("size")) {
      const auto& s = ctx.Raw("size");
      if (!s.is_array() || s.size() != 2 || !IsJsonFloat(s[0]) || !IsJsonFloat(s[1]))
        ctx.Fail("size", "must be [w, h]");
      img->size = {s[0].get<float>(), s[1].get<float>()};
    } else {
      // Needs the sprite set above. A picture of [200, 80] makes the image 200 by 80; with no
      // picture the default of 100 by 100 stays.
      img->SetNativeSize();
    }
    img->color = ctx.Color("color", img->color);
    return img;
  });
  RegisterComponentType("SpriteRenderer", [](GameObject& go, LoadContext& ctx) -> Component* {
    auto* r = go.AddComponent<SpriteRenderer>();
    r->sprite = ReadSprite(ctx, "sprite");
    r->color = ctx.Color("color", r->color);
    return r;
  });
}

}  // namespace plat
