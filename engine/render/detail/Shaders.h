#pragma once
// GLSL ES 3.00 sources of the render system's programs.
namespace engine::detail {

// Instanced primitives, lit or unlit, in three programs chosen by the
// prefix ("#version 300 es" and a define). The light has no highlight, so it
// is worked out per vertex (exact on flat faces, smooth on round ones).
// Plain colours (no define, or TWO_TONE for a colour below a height and one
// above) take their whole shade per vertex: light, saturation and emission
// are linear in the light, so interpolating the shaded colour is the same as
// shading the interpolated light, and each pixel only adds fog. Software GL
// pays for every operation of a fragment shader at every pixel, and the
// road, the land and the buildings cover most of the screen. TEXTURED
// multiplies by a sprite per pixel, so it shades per pixel.
inline constexpr const char* kMeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor1;
layout(location = 8) in vec4 iColor2;
layout(location = 9) in vec4 iParams;  // split (0..1 of height), emission, unlit, unused
layout(location = 10) in vec4 iUVRect; // u0, v0, u1, v1 of the sprite in its texture
uniform mat4 uViewProj;
uniform vec3 uLightDir;     // travel direction
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform vec3 uViewForward;
out float vDepth;   // along the view axis; linear, so exact per pixel
#if defined(TEXTURED)
out vec3 vLight;
out vec2 vUV;
out float vHeight;  // 0 bottom .. 1 top of the unit mesh
flat out vec4 vColor1;
flat out vec4 vColor2;
flat out vec3 vShade;  // split, emission or unlit
#elif defined(TWO_TONE)
out vec4 vColorA;   // shaded colour above the split
out vec4 vColorB;   // and below it
out float vHeight;
flat out float vSplit;
#else
out vec3 vColorA;
flat out float vAlpha;
#endif
// Lit colour: a touch more saturation reads better on a small screen;
// emission (or unlit) blends back toward the plain colour.
vec3 Shade(vec3 base, vec3 light, float emission) {
  vec3 lit = base * light;
  float grey = dot(lit, vec3(0.299, 0.587, 0.114));
  lit = max(mix(vec3(grey), lit, 1.12), 0.0);
  return mix(lit, base, emission);
}
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPos, 1.0);
  // The inverse transpose is the cofactor matrix over the determinant:
  // three cross products, where a general inverse per vertex is costly on a
  // software renderer; the determinant keeps a mirrored piece's normals out.
  vec3 m0 = iModel0.xyz, m1 = iModel1.xyz, m2 = iModel2.xyz;
  vec3 c0 = cross(m1, m2);
  vec3 n = normalize(mat3(c0, cross(m2, m0), cross(m0, m1)) * aNormal * dot(m0, c0));
  float ndl = max(dot(n, -uLightDir), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  // Ambient fills the shade so no face goes flat grey; the sun adds on top
  // without clipping bright colours to white.
  vec3 light = ambient * 0.78 + uLightColor * ndl * 0.48;
  float emission = max(iParams.y, iParams.z);
  vDepth = dot(world.xyz - uEye, uViewForward);
#if defined(TEXTURED)
  vLight = light;
  vUV = mix(iUVRect.xy, iUVRect.zw, aUV);
  vHeight = aPos.y + 0.5;
  vColor1 = iColor1;
  vColor2 = iColor2;
  vShade = vec3(iParams.x, emission, 0.0);
#elif defined(TWO_TONE)
  vColorA = vec4(Shade(iColor1.rgb, light, emission), iColor1.a);
  vColorB = vec4(Shade(iColor2.rgb, light, emission), iColor2.a);
  vHeight = aPos.y + 0.5;
  vSplit = iParams.x;
#else
  vColorA = Shade(iColor1.rgb, light, emission);
  vAlpha = iColor1.a;
#endif
  gl_Position = uViewProj * world;
}
)";

// Prefixed like kMeshVS.
inline constexpr const char* kMeshFS = R"(
precision highp float;
in float vDepth;
#if defined(TEXTURED)
in vec3 vLight;
in vec2 vUV;
in float vHeight;
flat in vec4 vColor1;
flat in vec4 vColor2;
flat in vec3 vShade;
uniform sampler2D uTex;
#elif defined(TWO_TONE)
in vec4 vColorA;
in vec4 vColorB;
in float vHeight;
flat in float vSplit;
#else
in vec3 vColorA;
flat in float vAlpha;
#endif
uniform vec3 uFogColor;
uniform vec2 uFog;          // start, 1 / (end - start); 0 disables
out vec4 outColor;
void main() {
#if defined(TEXTURED)
  vec4 base = (vHeight < vShade.x ? vColor2 : vColor1) * texture(uTex, vUV);
  vec3 lit = base.rgb * vLight;
  float grey = dot(lit, vec3(0.299, 0.587, 0.114));
  lit = max(mix(vec3(grey), lit, 1.12), 0.0);
  vec4 shaded = vec4(mix(lit, base.rgb, vShade.y), base.a);
#elif defined(TWO_TONE)
  vec4 shaded = vHeight < vSplit ? vColorB : vColorA;
#else
  vec4 shaded = vec4(vColorA, vAlpha);
#endif
  float fog = clamp((vDepth - uFog.x) * uFog.y, 0.0, 1.0);
  outColor = vec4(mix(shaded.rgb, uFogColor, fog * fog * (3.0 - 2.0 * fog)), shaded.a);
}
)";

// Sky gradient from the view direction, drawn after the opaque scene at the
// far plane so only uncovered pixels pay for it, and only down to the row
// (uBottom, in clip space) below which every ray looks far enough down to be
// the ground colour, which the clear has left there already: on software GL
// even a pixel that fails the depth test costs. One triangle covers the
// rows from uBottom up. The view ray is linear in screen position, so the
// vertices carry it and the fragments only normalise.
inline constexpr const char* kSkyVS = R"(#version 300 es
uniform mat3 uCameraRotation;
uniform vec2 uTanHalfFov;  // x, y
uniform float uBottom;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0,
                uBottom + float((gl_VertexID & 2) >> 1) * 2.0 * (1.0 - uBottom));
  vDir = uCameraRotation * vec3(p * uTanHalfFov, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFS = R"(#version 300 es
precision highp float;
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 outColor;
void main() {
  float up = normalize(vDir).y;
  vec3 c = up >= 0.0 ? mix(uHorizon, uTop, sqrt(clamp(up * 1.6, 0.0, 1.0))) : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
  outColor = vec4(c, 1.0);
}
)";

// Camera-facing quads: particles and ground shadows (flat, y up). Smoke and
// dust cover much of the screen in layers, so a pixel does as little as it
// can: the fog is worked out per corner (across a quad its distance from
// the eye barely changes), and nothing is discarded, so the depth test can
// turn away hidden pixels before they are shaded (a pixel left nearly
// transparent blends to what was there).
inline constexpr const char* kBillboardVS = R"(#version 300 es
layout(location = 0) in vec2 aCorner;     // -0.5..0.5
layout(location = 1) in vec4 iPosSize;    // world position, size
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec2 iShape;  // rotation (radians), height / width
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uEye;
uniform vec2 uFog;
out vec2 vLocal;
out vec4 vColor;
out float vFog;
void main() {
  float c = cos(iShape.x), s = sin(iShape.x);
  vec2 k = vec2(aCorner.x, aCorner.y * iShape.y);
  vec2 r = vec2(k.x * c - k.y * s, k.x * s + k.y * c);
  vec3 world = iPosSize.xyz + (uRight * r.x + uUp * r.y) * iPosSize.w;
  vLocal = aCorner * 2.0;
  vColor = iColor;
  vFog = clamp((distance(world, uEye) - uFog.x) * uFog.y, 0.0, 1.0);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Prefixed like kMeshFS: TEXTURED samples the sprite, else a soft disc.
inline constexpr const char* kBillboardFS = R"(
precision highp float;
in vec2 vLocal;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform float uSoftness;  // 0 hard disc edge .. 1 soft falloff
uniform vec3 uFogColor;
out vec4 outColor;
void main() {
  vec4 c = vColor;
#ifdef TEXTURED
  c *= texture(uTex, vLocal * vec2(0.5, -0.5) + 0.5);
#else
  c.a *= 1.0 - smoothstep(1.0 - uSoftness, 1.0, length(vLocal));
#endif
  outColor = vec4(mix(c.rgb, uFogColor, vFog), c.a);
}
)";

// Screen-space 2D: rounded rectangles, sprites, radial fills and SDF text.
inline constexpr const char* kUiVS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aColor2;
layout(location = 4) in vec4 aShape;   // local x, y from centre; half width, height (pixels)
layout(location = 5) in vec4 aParams;  // corner radius, mode, radial fill (-1 none), sdf smoothing / outline
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec4 vColor2;
out vec4 vShape;
out vec4 vParams;
void main() {
  vUV = aUV;
  vColor = aColor;
  vColor2 = aColor2;
  vShape = aShape;
  vParams = aParams;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One source, four programs: software GL runs every branch of a shader for
// every pixel, so plain panels must not pay for text and pie fills. The
// render system prefixes "#version 300 es" and one of UI_SHAPE, UI_SPRITE,
// UI_TEXT, UI_RADIAL (any quad, with a pie fill). Full precision: Mesa's
// software GL runs mediump as 16-bit floats with a conversion at every step,
// which made the HUD cost as much as the whole lit scene; pixel positions up
// to 1280 want the precision anyway.
inline constexpr const char* kUiFS = R"(
precision highp float;
in vec2 vUV;
in vec4 vColor;
in vec4 vColor2;
in vec4 vShape;
in vec4 vParams;
uniform sampler2D uTex;    // sprites
uniform sampler2D uGlyphs; // the font's distance-field atlas
out vec4 outColor;
void main() {
  vec4 c = vColor;
#if defined(UI_TEXT)
  float d = texture(uGlyphs, vUV).a;
  float smoothing = vParams.w;
  float body = smoothstep(0.5 - smoothing, 0.5 + smoothing, d);
  float edge = 0.5 - vParams.x;  // outline width; 0 without one
  float outline = vParams.x > 0.0 ? smoothstep(edge - smoothing, edge + smoothing, d) : 0.0;
  c = mix(vec4(vColor2.rgb, vColor2.a * outline), vColor, body);
#else
#if defined(UI_SPRITE)
  c *= texture(uTex, vUV);
#elif defined(UI_RADIAL)
  if (vParams.y > 0.5) c *= texture(uTex, vUV);
#endif
  float r = vParams.x;
  vec2 q = abs(vShape.xy) - (vShape.zw - r);
  float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  c.a *= r > 0.0 ? clamp(0.5 - dist, 0.0, 1.0) : 1.0;
#if defined(UI_RADIAL)
  float fill = vParams.z;
  // Clockwise from twelve o'clock; y grows downward on screen.
  float t = fract(atan(vShape.x, -vShape.y) / 6.2831853 + 1.0);
  if (fill > 1.5) {  // counter-clockwise origin
    t = 1.0 - t;
    fill -= 2.0;
  }
  if (t > fill) discard;
#endif
#endif
  if (c.a < 0.002) discard;
  outColor = c;
}
)";

}  // namespace engine::detail
