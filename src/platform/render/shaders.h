// GLSL sources of every program the renderer uses, written in the common ground of GLSL 3.30
// core and GLSL ES 3.00 (no implicit int-to-float conversions, no desktop-only built-ins).
// They have no #version line: Program puts the context's preamble in front (gl_util.h).
#pragma once

namespace plat::render::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kFlatFragment;
// Defined in front of kMeshFragment, it drops the shadow map lookups (the low path has none).
inline constexpr const char* kNoShadowMap = "#define NO_SHADOW_MAP\n";
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kContactShadowVertex;
extern const char* const kContactShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace plat::render::shaders
