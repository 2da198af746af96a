// GLSL sources of every program the renderer uses, written in the common ground of GLSL 3.30
// core and GLSL ES 3.00 (no implicit int-to-float conversions, no desktop-only built-ins).
// They have no #version line: Program puts the context's preamble in front (gl_util.h).
#pragma once

#include <string>

namespace plat::render::shaders {

// The mesh programs, put together from their shared parts (the lighting, the look switch) after
// `defines`, a few of these lines:
//   "#define LOOK n\n"            the program draws look n only (see mesh_pass.h), the others'
//                                  code left out; without it the look is the uniform uLook
//   "#define NO_SHADOW_MAP\n"     no shadow map lookups (the low path has none)
//   "#define LIGHT_PER_VERTEX\n"  the vertex stage lights the surface (vLit), for FlatFragment
std::string MeshVertex(const std::string& defines);
std::string MeshFragment(const std::string& defines);
// The low path's floor (lit per vertex) and unlit surfaces.
std::string FlatFragment(const std::string& defines);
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
