#include "platform/render/shaders.h"

namespace plat::render::shaders {

namespace {

// Both stages of the mesh programs light with the same rig and formulas: the fragment stage per
// pixel, the vertex stage for the low path's floor (LIGHT_PER_VERTEX), so they share this text.
const char* const kLighting = R"(uniform vec4 uColor;
uniform float uSmooth;
uniform float uRim;
uniform vec3 uEye;
uniform vec3 uKeyDir;
uniform vec3 uKeyColor;
uniform vec3 uFillDir;
uniform vec3 uFillColor;
uniform vec3 uRimColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;

// Key light wrapped a little round the terminator, fill, a sky/ground ambient and a rim.
// Shadowed areas keep most of their ambient and some key light: soft, readable shadows.
vec3 Lighting(vec3 base, vec3 n, vec3 v, float shadow, float cavity, float specPower, float specStrength, vec3 specColor,
              float rimStrength) {
  float wrap = 0.25;
  float key = max((dot(n, uKeyDir) + wrap) / (1.0 + wrap), 0.0);
  float fill = max(dot(n, uFillDir), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 diffuse = base * (ambient * mix(0.8, 1.0, shadow) + uKeyColor * key * mix(0.3, 1.0, shadow) + uFillColor * fill);
  vec3 h = normalize(uKeyDir + v);
  float specular = pow(max(dot(n, h), 0.0), specPower) * specStrength * shadow;
  float fres = pow(1.0 - max(dot(n, v), 0.0), 3.0);
  vec3 rim = uRimColor * fres * rimStrength;
  return diffuse * cavity + specColor * specular * mix(1.0, cavity, 0.5) + rim;
}
)";

// The look: a uniform in the program that draws every look, a constant in one made for a single
// look (LOOK), so the other looks' code is left out of it.
const char* const kLookSelect = R"(#ifdef LOOK
const int uLook = LOOK;
#else
uniform int uLook;
#endif
)";

const char* const kMeshVertexMain = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
out vec3 vLit;

void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv;
  vLight = uLightViewProj * w;
#ifdef LIGHT_PER_VERTEX
  // The low path's floor: unshadowed, no pattern. The floor is flat, so only its faint
  // highlight and rim change across it.
  vLit = Lighting(uColor.rgb, normalize(vNormal), normalize(uEye - w.xyz), 1.0, 1.0, mix(8.0, 160.0, uSmooth * uSmooth),
                  uSmooth * 0.9, vec3(1.0), uRim);
#else
  vLit = vec3(0.0);
#endif
  gl_Position = uViewProj * w;
}
)";

// One shader for every look, switched by uLook; a handful of branches is cheaper than a program
// switch per object on llvmpipe, and the looks share all of the lighting.
//   0 standard  1 floor  2 unlit  3 rope_plain  4 rope_striped  5 rope_braided  6 rope_glossy
//   7 rope_dotted
// Rope uv: u runs once around the tube, v along it in circumferences (square cells stay square).
// uPat holds the look's pattern numbers in the order the rope materials list them (see
// mesh_pass.cpp); uRim is the material's rim light.
const char* const kMeshFragmentMain = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColor;
uniform vec4 uEmission;
uniform float uMetallic;
uniform vec4 uPat;
uniform int uMark;
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
uniform int uHasShadow;

float Shadow(vec3 n) {
#ifdef NO_SHADOW_MAP
  return 1.0;
#else
  if (uHasShadow == 0) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Slope-scaled bias: grazing surfaces (the floor seen by a low key light) need more.
  float bias = 0.0008 + 0.0025 * (1.0 - clamp(dot(n, uKeyDir), 0.0, 1.0));
  // 4x4 PCF taps between texels (each tap filters 2x2), spread over ~10 texels: a soft
  // penumbra that still sits tight under a rope where it touches the floor. The four corner taps
  // go first; where they agree the pixel is fully lit or fully shadowed and the rest is skipped.
  float step = uShadowTexel * 2.5;
  float corners = texture(uShadow, vec3(p.xy + vec2(-1.5, -1.5) * step, p.z - bias)) +
                  texture(uShadow, vec3(p.xy + vec2(1.5, -1.5) * step, p.z - bias)) +
                  texture(uShadow, vec3(p.xy + vec2(-1.5, 1.5) * step, p.z - bias)) +
                  texture(uShadow, vec3(p.xy + vec2(1.5, 1.5) * step, p.z - bias));
  if (corners == 0.0 || corners == 4.0) return corners * 0.25;
  float sum = 0.0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      sum += texture(uShadow, vec3(p.xy + (vec2(x, y) - 1.5) * step, p.z - bias));
  return sum / 16.0;
#endif
}

// 1 inside a band of `width` (fraction of the period) around each integer of t, antialiased.
float Band(float t, float width) {
  float f = fract(t);
  float d = min(f, 1.0 - f);
  float aa = max(fwidth(t), 1e-4);
  return 1.0 - smoothstep(width * 0.5 - aa, width * 0.5 + aa, d);
}

// A soft shoulder instead of a hard clip: bright pastels keep their hue and the floor keeps
// a little shading where the key light is strongest.
vec3 Shoulder(vec3 color) {
  vec3 over = max(color - 0.8, 0.0);
  return min(color, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
}

// A soft pool of light on the board so its middle reads as the playing area.
float FloorPool() { return mix(1.04, 0.86, smoothstep(0.15, 0.75, length(vUv - 0.5))); }

void main() {
  if (uLook == 2) {
    fragColor = vec4(uColor.rgb + uEmission.rgb, uColor.a);
    return;
  }
  vec3 base = uColor.rgb;
  float smoothness = uSmooth;
  float specPower = mix(8.0, 160.0, uSmooth * uSmooth);
  float specStrength = uSmooth * 0.9;
  float fresnelBoost = 0.0;
  float cavity = 1.0;
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uEye - vWorld);
  if (dot(n, v) < -0.2) n = -n;  // open meshes seen from behind

  if (uLook == 3) {
    // Plain: fine twisted fibres (fiberScale, fiberDepth).
    float f = 0.5 + 0.5 * sin(6.2831853 * (vUv.x * 3.0 + vUv.y * uPat.x * 0.25));
    cavity = 1.0 - uPat.y * f;
  } else if (uLook == 4) {
    // Striped: stripeCount helical stripes, each turning once per stripeTwist circumferences,
    // stripeWidth of the period wide, stripeBrightness lighter.
    float s = Band(uPat.x * (vUv.x + vUv.y / max(uPat.z, 0.05)), uPat.y);
    base = mix(base, mix(base, vec3(1.0), clamp(uPat.w - 1.0, 0.0, 1.0) * 0.75), s);
  } else if (uLook == 5) {
    // Braided: `strands` strands wound both ways with a period of braidPitch circumferences;
    // the grooves between them (grooveDepth of a strand) darken by grooveDarkness.
    float a = uPat.x * vUv.x + vUv.y / max(uPat.y, 0.05);
    float b = uPat.x * vUv.x - vUv.y / max(uPat.y, 0.05);
    float ga = abs(fract(a) - 0.5) * 2.0, gb = abs(fract(b) - 0.5) * 2.0;  // 0 at a groove
    float over = step(0.5, fract(floor(a) * 0.5 + floor(b) * 0.5 + 0.25));
    float g = min(ga, gb);
    float aa = max(fwidth(g), 1e-4);
    cavity = mix(1.0 - 0.6 * uPat.w, 1.0, smoothstep(0.0, max(uPat.z, aa), g));
    base *= mix(0.9, 1.04, over);
  } else if (uLook == 6) {
    // Glossy: specularPower, specularStrength, fresnel.
    smoothness = max(smoothness, 0.85);
    specPower = max(uPat.x, 1.0);
    specStrength = uPat.y;
    fresnelBoost = uPat.z;
  } else if (uLook == 7) {
    // Dotted: dotsAround dots around, one every dotSpacing circumferences along, rows offset;
    // dotRadius of a cell, dotBrightness towards white.
    vec2 g = vec2(vUv.x * uPat.x, vUv.y / max(uPat.y, 0.05));
    g.x += 0.5 * floor(g.y);
    vec2 c = fract(g) - 0.5;
    float d = length(c);
    float aa = max(fwidth(d), 1e-4);
    float dotMask = 1.0 - smoothstep(uPat.z - aa, uPat.z + aa, d);
    base = mix(base, mix(base, vec3(1.0), clamp(uPat.w * 1.6, 0.0, 1.0)), dotMask);
  }

  if (uMark > 0) {
    // Colour-safe marks, dark on any rope colour, so ropes differ without their colour:
    // 1 wide bands across, 2 rows of dots, 3 pairs of thin rings, 4 one spiral; all four read from
    // any side of the tube.
    float m = 0.0;
    if (uMark == 1) {
      m = Band(vUv.y * 0.8, 0.34);
    } else if (uMark == 2) {
      vec2 g = vec2(vUv.x * 3.0, vUv.y * 1.2);
      g.x += 0.5 * floor(g.y);
      float d = length(fract(g) - 0.5);
      float aa = max(fwidth(d), 1e-4);
      m = 1.0 - smoothstep(0.26 - aa, 0.26 + aa, d);
    } else if (uMark == 3) {
      float t = vUv.y * 0.6;
      m = max(Band(t, 0.09), Band(t + 0.2, 0.09));
    } else {
      m = Band(vUv.x + vUv.y * 0.45, 0.3);
    }
    base = mix(base, base * 0.22, m);
  }

  vec3 color = Lighting(base, n, v, Shadow(n), cavity, specPower, specStrength, mix(vec3(1.0), base, uMetallic),
                        uRim + fresnelBoost * 0.5);
  if (uLook == 6) color += vec3(0.22) * fresnelBoost * pow(max(dot(reflect(-v, n), normalize(vec3(0.2, 1.0, -0.4))), 0.0), 24.0);
  if (uLook == 1) color *= FloorPool();
  fragColor = vec4(Shoulder(color + uEmission.rgb * 0.6), uColor.a);
}
)";

// The low path's floor and backdrop, a program of their own: llvmpipe runs every branch of a
// shader under a mask, so the one above would cost its patterns and shadow taps on every pixel
// of the largest surfaces. Unlit, or lit per vertex by the vertex shader (vLit).
const char* const kFlatFragmentMain = R"(in vec2 vUv;
in vec3 vLit;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec4 uEmission;
void main() {
  if (uLook == 2) {
    fragColor = vec4(uColor.rgb + uEmission.rgb, uColor.a);
    return;
  }
  // The floor's pool of light and the soft shoulder of the full shader.
  vec3 color = vLit * mix(1.04, 0.86, smoothstep(0.15, 0.75, length(vUv - 0.5))) + uEmission.rgb * 0.6;
  vec3 over = max(color - 0.8, 0.0);
  fragColor = vec4(min(color, 0.8) + 0.2 * (1.0 - exp(-over / 0.2)), uColor.a);
}
)";

}  // namespace

std::string MeshVertex(const std::string& defines) { return defines + kLighting + kMeshVertexMain; }
std::string MeshFragment(const std::string& defines) { return defines + kLookSelect + kLighting + kMeshFragmentMain; }
std::string FlatFragment(const std::string& defines) { return defines + kLookSelect + kFlatFragmentMain; }

const char* const kShadowVertex = R"(layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

const char* const kShadowFragment = R"(void main() {}
)";

// The low path's contact shadow: a caster's vertices slid down the key light onto the floor
// plane, with an opacity that is strongest where the caster touches the floor and gone at uFade
// above it.
const char* const kContactShadowVertex = R"(layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uKeyDir;
uniform float uFloorY;
uniform float uStrength;
uniform float uFade;
out float vAlpha;
void main() {
  vec3 w = (uModel * vec4(aPos, 1.0)).xyz;
  float height = w.y - uFloorY;
  vec3 onFloor = w - uKeyDir * (max(height, 0.0) / uKeyDir.y);
  onFloor.y = uFloorY;
  vAlpha = uStrength * (1.0 - smoothstep(0.0, uFade, height));
  gl_Position = uViewProj * vec4(onFloor, 1.0);
}
)";

const char* const kContactShadowFragment = R"(in float vAlpha;
out vec4 fragColor;
void main() {
  if (vAlpha < 0.01) discard;
  fragColor = vec4(0.10, 0.09, 0.14, vAlpha);
}
)";

const char* const kSkyVertex = R"(out vec2 vPos;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vPos = p * 0.5 + 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(in vec2 vPos;
out vec4 fragColor;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uGlow;
void main() {
  vec3 c = mix(uBottom, uTop, smoothstep(0.0, 1.0, vPos.y));
  float g = 1.0 - smoothstep(0.0, 0.75, length((vPos - vec2(0.5, 0.78)) * vec2(1.0, 1.4)));
  c += uGlow * g * g;
  fragColor = vec4(c, 1.0);
}
)";

const char* const kParticleVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aCorner;  // xy corner, z 1 for a square flake
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
flat out float vSquare;
out vec4 vColor;
void main() {
  vCorner = aCorner.xy;
  vSquare = aCorner.z;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kParticleFragment = R"(in vec2 vCorner;
flat in float vSquare;
in vec4 vColor;
out vec4 fragColor;
void main() {
  if (vSquare > 0.5) {
    float e = max(abs(vCorner.x), abs(vCorner.y));
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(1.0 - 2.0 * fwidth(e), 1.0, e)));
    return;
  }
  float r = length(vCorner);
  float a = 1.0 - smoothstep(0.0, 1.0, r);
  a *= a;
  if (a <= 0.002) discard;
  // A brighter core so sparks glow even over the pale floor.
  vec3 c = mix(vColor.rgb, vec3(1.0), 0.45 * (1.0 - smoothstep(0.0, 0.35, r)));
  fragColor = vec4(c, vColor.a * a);
}
)";

// UI: one program for shapes (signed distance to a rounded box), images and glyphs, so a run of
// commands with the same texture and clip is one draw call.
//   mode 0 shape, 1 image (RGBA), 2 glyph (single-channel coverage)
const char* const kUiVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec2 aUv;
layout(location = 5) in vec4 aColor0;
layout(location = 6) in vec4 aColor1;
layout(location = 7) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vParams;
out vec2 vUv;
flat out vec4 vColor0;
flat out vec4 vColor1;
flat out vec4 vOutline;
void main() {
  vLocal = aLocal;
  vHalf = aHalf;
  vParams = aParams;
  vUv = aUv;
  vColor0 = aColor0;
  vColor1 = aColor1;
  vOutline = aOutline;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// aParams: x radius, y blur, z outline width, w mode + 4 * gradient (0 none, 1 vertical,
// 2 horizontal).
const char* const kUiFragment = R"(in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vParams;
in vec2 vUv;
flat in vec4 vColor0;
flat in vec4 vColor1;
flat in vec4 vOutline;
out vec4 fragColor;
uniform sampler2D uTex;
float RoundBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  int code = int(vParams.w + 0.5);
  int mode = code % 4;
  int gradient = code / 4;
  if (mode == 1) {
    fragColor = texture(uTex, vUv) * vColor0;
    return;
  }
  if (mode == 2) {
    fragColor = vec4(vColor0.rgb, vColor0.a * texture(uTex, vUv).r);
    return;
  }
  float r = min(vParams.x, min(vHalf.x, vHalf.y));
  float d = RoundBox(vLocal, vHalf, r);
  float blur = vParams.y;
  float cover = blur > 0.0 ? 1.0 - smoothstep(0.0, blur, d) : clamp(0.5 - d, 0.0, 1.0);
  vec4 fill = vColor0;
  if (gradient == 1) fill = mix(vColor0, vColor1, clamp(vLocal.y / (2.0 * vHalf.y) + 0.5, 0.0, 1.0));
  if (gradient == 2) fill = mix(vColor0, vColor1, clamp(vLocal.x / (2.0 * vHalf.x) + 0.5, 0.0, 1.0));
  float ow = vParams.z;
  if (ow > 0.0) fill = mix(fill, vOutline, clamp(d + ow + 0.5, 0.0, 1.0));
  fragColor = vec4(fill.rgb, fill.a * cover);
}
)";

}  // namespace plat::render::shaders
