#include "board/register_board_components.h"

#include <functional>

#include "board/handle_pin.h"
#include "board/head_row.h"
#include "board/handle_point.h"
#include "board/pin.h"
#include "board/rope_handle_control.h"
#include "board/runtime_rope.h"
#include "platform/engine/log.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/game_object.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene_loader.h"

namespace {

// The loader adds a parent's components before its children's, so a field that names a
// component on a child (a pin skin, a coloured part) cannot be resolved in the factory. This
// helper, added right after the component, resolves such fields at Awake, when the whole file is
// in place.
class SceneLinks : public plat::Component {
 public:
  explicit SceneLinks(std::function<void()> fn) : fn_(std::move(fn)) {}
  void Awake() override {
    auto fn = std::move(fn_);
    fn_ = nullptr;
    if (fn) fn();
  }

 private:
  std::function<void()> fn_;
};

template <class T>
T* Need(plat::GameObject& obj, plat::LoadContext& ctx, const char* field) {
  T* c = obj.GetComponent<T>();
  if (!c) ctx.Fail(field, "object \"" + obj.Path() + "\" lacks the component this field needs");
  return c;
}

// Component lookups that must wait for Awake cannot report through the context any more: the
// objects are checked by the factory, their components here, and a missing one stays none with a
// log line naming the field.
template <class T>
T* Later(plat::GameObject* obj, const plat::GameObject& owner, const char* field, const char* type) {
  T* c = obj ? obj->GetComponent<T>() : nullptr;
  if (!c)
    plat::Log("scene: object \"" + owner.Path() + "\", field \"" + field + "\": \"" +
              (obj ? obj->Path() : std::string("?")) + "\" has no " + type);
  return c;
}

plat::Component* MakeRopeHandleControl(plat::GameObject& go, plat::LoadContext& ctx) {
  auto* c = go.AddComponent<RopeHandleControl>();
  c->ends = ctx.ObjectList("ends");
  c->heads = ctx.ObjectList("heads");
  c->points = ctx.ObjectList("points");
  c->moveSpeed = ctx.Float("moveSpeed", 1.0f);
  plat::GameObject* gangObj = &ctx.ObjectField("gang");
  go.AddComponent<SceneLinks>([c, gangObj, &go] { c->gang = Later<HeadRow>(gangObj, go, "gang", "Gang"); });
  return c;
}

plat::Component* MakeHandlePin(plat::GameObject& go, plat::LoadContext& ctx) {
  auto* c = go.AddComponent<HandlePin>();
  auto pinObjects = ctx.ObjectList("pins");
  plat::GameObject* m1 = &ctx.ObjectField("m1");
  plat::GameObject* m2 = &ctx.ObjectField("m2");
  go.AddComponent<SceneLinks>([c, pinObjects, m1, m2, &go] {
    c->pins.clear();
    for (auto* o : pinObjects) c->pins.push_back(Later<Pin>(o, go, "pins", "Pin"));
    c->m1 = Later<plat::MeshRenderer>(m1, go, "m1", "MeshRenderer");
    c->m2 = Later<plat::MeshRenderer>(m2, go, "m2", "MeshRenderer");
  });
  return c;
}

plat::Component* MakePin(plat::GameObject& go, plat::LoadContext& ctx) {
  auto* c = go.AddComponent<Pin>();
  if (ctx.Has("meshs")) {
    auto objects = ctx.ObjectList("meshs");
    go.AddComponent<SceneLinks>([c, objects, &go] {
      c->meshs.emplace();
      for (auto* o : objects)
        if (auto* r = Later<plat::MeshRenderer>(o, go, "meshs", "MeshRenderer")) c->meshs->push_back(r);
    });
  }
  return c;
}

plat::Component* MakeRuntimeRope(plat::GameObject& go, plat::LoadContext& ctx) {
  auto* c = go.AddComponent<RuntimeRope>();
  c->ropeId = ctx.Int("ropeId", 0);
  if (c->ropeId < 0 || c->ropeId > 3) ctx.Fail("ropeId", "must be 0 to 3");
  c->solver = Need<plat::RopeSolver>(ctx.ObjectField("solver"), ctx, "solver");
  c->handle = Need<RopeHandleControl>(ctx.ObjectField("handle"), ctx, "handle");
  return c;
}

}  // namespace

void RegisterBoardComponents() {
  plat::RegisterRopeComponents();
  plat::RegisterComponentType("RopeHandleControl", MakeRopeHandleControl);
  plat::RegisterComponentType("HandlePoint", [](plat::GameObject& go, plat::LoadContext&) -> plat::Component* {
    return go.AddComponent<HandlePoint>();
  });
  plat::RegisterComponentType("HandlePin", MakeHandlePin);
  plat::RegisterComponentType("Pin", MakePin);
  plat::RegisterComponentType("RuntimeRope", MakeRuntimeRope);
}
