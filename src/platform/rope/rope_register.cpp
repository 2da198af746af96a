// Scene-file factories of the rope components.
#include "platform/rope/particle_attachment.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_cursor.h"
#include "platform/rope/rope_mesh_builder.h"
#include "platform/rope/rope_solver.h"
#include "platform/scene/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_loader.h"

namespace plat {

namespace {

// Reads an optional number that may be zero but not negative. The test is written as !(v >= 0)
// because comparisons with NaN are false, so NaN is reported too, which v < 0 would miss.
float NonNegative(LoadContext& ctx, const char* field, float fallback) {
  float v = ctx.Float(field, fallback);
  if (!(v >= 0.0f)) ctx.Fail(field, "must be 0 or more");
  return v;
}

Component* MakeSolver(GameObject& go, LoadContext& ctx) {
  auto* s = go.AddComponent<RopeSolver>();
  // A reference into the solver's own settings, so the assignments below change them in place.
  // Each current value is also the fallback, which keeps the defaults in one place, outside this
  // loader.
  SolverDef& d = s->World().Settings();
  d.substeps = ctx.Int("substeps", d.substeps);
  if (d.substeps < 1 || d.substeps > 64) ctx.Fail("substeps", "must be between 1 and 64");
  d.gravity = ctx.Vec3("gravity", d.gravity);
  d.damping = NonNegative(ctx, "damping", d.damping);
  d.floorEnabled = ctx.Bool("floor", d.floorEnabled);
  d.floorHeight = ctx.Float("floorHeight", d.floorHeight);
  d.floorFriction = NonNegative(ctx, "floorFriction", d.floorFriction);
  d.ropeFriction = NonNegative(ctx, "ropeFriction", d.ropeFriction);
  d.boxFriction = NonNegative(ctx, "boxFriction", d.boxFriction);
  d.contactMargin = NonNegative(ctx, "contactMargin", d.contactMargin);
  // ObjectField takes no fallback, so Has is asked first; without the field the solver keeps its
  // initial ceiling.
  if (ctx.Has("ceiling")) s->ceiling = &ctx.ObjectField("ceiling");
  if (ctx.Has("colliders")) {
    s->colliders = ctx.ObjectList("colliders");
    // The collider must sit on the listed object itself, and the message gives its path so the
    // entry can be found.
    for (GameObject* o : s->colliders)
      if (!o->GetComponent<BoxCollider>()) ctx.Fail("colliders", "object \"" + o->Path() + "\" has no BoxCollider");
  }
  return s;
}

Component* MakeActor(GameObject& go, LoadContext& ctx) {
  auto* a = go.AddComponent<RopeActor>();
  a->particlePhase = ctx.Int("phase", a->particlePhase);
  a->bendCompliance = ctx.Float("bendCompliance", a->bendCompliance);
  a->mass = ctx.Float("mass", a->mass);
  if (!(a->mass > 0.0f)) ctx.Fail("mass", "must be greater than 0");
  // Comes last, so the actor already holds the scene's phase, compliance and mass when it receives
  // the blueprint.
  if (ctx.Has("blueprint")) a->SetBlueprint(RopeBlueprint::Load(ctx.Text("blueprint", "")));
  return a;
}

Component* MakeAttachment(GameObject& go, LoadContext& ctx) {
  auto* a = go.AddComponent<ParticleAttachment>();
  // A missing field means static. The match is exact, case included, so "Static" is reported as an
  // error.
  std::string type = ctx.Text("attachment", "static");
  if (type == "static")
    a->SetAttachmentType(ParticleAttachment::AttachmentType::Static);
  else if (type == "dynamic")
    a->SetAttachmentType(ParticleAttachment::AttachmentType::Dynamic);
  else
    ctx.Fail("attachment", "must be \"static\" or \"dynamic\"");
  a->compliance = NonNegative(ctx, "compliance", a->compliance);
  if (ctx.Has("target")) a->SetTarget(&ctx.ObjectField("target"));
  int group = ctx.Int("group", -1);
  // -1 doubles as the default and as "no group", so 0 is the lowest real index and -2 fails.
  if (group < -1) ctx.Fail("group", "must be -1 (none) or a group index");
  a->SetParticleGroup(group);
  return a;
}

Component* MakeMeshBuilder(GameObject& go, LoadContext& ctx) {
  auto* m = go.AddComponent<RopeMeshBuilder>();
  m->thicknessScale = ctx.Float("thicknessScale", m->thicknessScale);
  if (!(m->thicknessScale > 0.0f)) ctx.Fail("thicknessScale", "must be greater than 0");
  m->sides = ctx.Int("sides", m->sides);
  if (m->sides < 3 || m->sides > 64) ctx.Fail("sides", "must be between 3 and 64");
  m->subdivisions = ctx.Int("subdivisions", m->subdivisions);
  // The same range Rebuild clamps to, so a scene asking for 20 gets an error here instead of being
  // quietly drawn with 16.
  if (m->subdivisions < 1 || m->subdivisions > 16) ctx.Fail("subdivisions", "must be between 1 and 16");
  return m;
}

}  // namespace

// The strings are the type names scenes use, so renaming one breaks the scenes that contain it.
void RegisterRopeComponents() {
  RegisterComponentType("RopeSolver", MakeSolver);
  RegisterComponentType("RopeActor", MakeActor);
  RegisterComponentType("ParticleAttachment", MakeAttachment);
  // The cursor reads no fields, so the context is unused. The explicit return type turns
  // RopeCursor* into the Component* the other factories return.
  RegisterComponentType("RopeCursor", [](GameObject& go, LoadContext&) -> Component* { return go.AddComponent<RopeCursor>(); });
  RegisterComponentType("RopeMeshBuilder", MakeMeshBuilder);
}

}  // namespace plat
