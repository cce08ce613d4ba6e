/*
 * Holds the GLSL sources of the renderer as string constants, to be compiled at run time. Each
 * vertex stage hands values to its fragment stage through variables matched by name and type, so
 * an edit to one side needs the same edit on the other. Several sources are templates: BACKDROP,
 * SHADOW_TAPS, UI_SHADER and GLYPH must be defined before the code that tests them, and BY_VERTEX
 * selects the vertex-lit path. kMeshLighting has no version line of its own and has to be inserted
 * after that of the mesh shaders, which call its functions. Uniform names and attribute locations
 * are the contract with the C++ side.
 */
#include "platform/desktop/Shaders.h"

namespace rh::desktop::shaders {

// Makes one oversized triangle from gl_VertexID alone, so a draw of three vertices needs no vertex
// data. IDs 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), whose long edge passes through (1, 1)
// and so covers the whole target without a diagonal seam. With z equal to w the depth is exactly 1
// under the default depth range: a less-or-equal test passes where the buffer still holds a
// cleared 1, while a strict less test would reject it there. The sky shader turns vNdc back into a
// view ray, and the stretch shader maps it to 0..1 texture coordinates.
const char* const kFullscreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane, behind everything drawn
}
)";

// A gradient from the horizon up, two cloud layers that turn with the sky's rotation, the sun's glow, and
// the level's backdrop: far ridges of hills, mountains or cliffs in the haze at the horizon, and water or an
// abyss below it, so no level floats in an empty sky. All of it tinted.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 outColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uTint;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform float uRotation;
// BACKDROP, set when compiling: 0 hills over water, 1 mountains over an abyss, 2 open sea, 3 cliffs over an
// abyss. One program each, so none pays for the others' noise.
float hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0)), u.x), u.y);
}
float fbm(vec2 p) {
    float v = 0.0, amp = 0.5;
    for (int i = 0; i < 4; ++i) {
        v += amp * noise(p);
        p = p * 2.07 + vec2(1.7, 9.2);
        amp *= 0.5;
    }
    return v;
}
// A ridge line round the horizon: noise along a circle, so it closes on itself.
float ridge(vec3 dir, float freq, float seed, bool sharp) {
    vec2 c = normalize(dir.xz + vec2(1e-5)) * freq + vec2(seed, seed * 1.7);
    float n = fbm(c);
    if (sharp) n = 1.0 - abs(2.0 * fbm(c * 0.7 + 3.1) - 1.0) * 0.75 + n * 0.25 - 0.25;
    return n;
}
vec2 turn(vec2 uv, float degrees) {
    float a = radians(degrees);
    return vec2(cos(a) * uv.x - sin(a) * uv.y, sin(a) * uv.x + cos(a) * uv.y);
}
void main() {
    vec4 farPoint = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - uCameraPos);
    float e = dir.y;
    vec3 haze = mix(uHorizon, uFogColor, 0.6);
    vec3 col = mix(haze, uTop, smoothstep(0.0, 0.6, e));
    float sun = max(dot(dir, uSunDir), 0.0);
    if (e > 0.0) {
        vec2 uv = turn(dir.xz / (e + 0.12) * 1.6, uRotation);
        float high = smoothstep(0.48, 0.78, fbm(uv)) * smoothstep(0.02, 0.2, e);
        // A lower, slower layer of long streaks nearer the horizon.
        vec2 uv2 = turn(dir.xz / (e + 0.05) * vec2(0.5, 1.4), uRotation * 0.6 + 30.0);
        float low = smoothstep(0.55, 0.8, fbm(uv2 + 11.0)) * smoothstep(0.0, 0.06, e) * (1.0 - smoothstep(0.1, 0.3, e));
        vec3 cloud = mix(vec3(1.0), haze, 0.25) + vec3(1.0, 0.9, 0.75) * pow(sun, 6.0) * 0.25;
        col = mix(col, cloud, high * 0.85);
        col = mix(col, cloud * 0.97, low * 0.6);
    }
    // Below the horizon: water that mirrors the sky with a glint of sun, or a misty drop into the dark.
    if (e < 0.0) {
        float d = -e;
#if BACKDROP == 1 || BACKDROP == 3
        {
            vec3 deep = uFogColor * 0.28 + vec3(0.02, 0.02, 0.05);
            col = mix(haze, deep, smoothstep(0.0, 0.5, d));
            vec2 m = turn(dir.xz / (d + 0.08), uRotation * 0.3);
            col = mix(col, haze, smoothstep(0.45, 0.85, fbm(m * 0.9)) * (1.0 - smoothstep(0.05, 0.6, d)) * 0.6);
        }
#else
        {
            vec3 water = mix(vec3(0.14, 0.36, 0.5), uFogColor * vec3(0.5, 0.7, 0.85), 0.3);
            vec2 w = dir.xz / (d + 0.02);
            float ripple = fbm(w * vec2(2.0, 6.0));
            col = mix(haze, water * (0.85 + 0.3 * ripple), smoothstep(0.0, 0.12, d));
            float glint = pow(max(dot(reflect(dir, vec3(0, 1, 0)), uSunDir), 0.0), 60.0) * step(0.62, ripple);
            col += vec3(1.0, 0.95, 0.8) * glint * 0.8;
        }
#endif
    }
    // The far ridges stand on the horizon whatever the camera's height.
#if BACKDROP != 2
    if (e > -0.02 && e < 0.35) {
        bool peaks = BACKDROP == 1;
        bool cliffs = BACKDROP == 3;
#if BACKDROP == 1
        float far = 0.05 + 0.16 * ridge(dir, 2.2, 3.0, true);
        float near = 0.01 + 0.1 * ridge(dir, 3.6, 11.0, true);
#elif BACKDROP == 3
        float far = 0.03 + 0.1 * ridge(dir, 3.5, 7.0, true);
        float near = 0.0 + 0.07 * ridge(dir, 5.0, 13.0, true);
#else
        float far = 0.02 + 0.05 * ridge(dir, 2.5, 5.0, false);
        float near = 0.005 + 0.035 * ridge(dir, 4.0, 17.0, false);
#endif
        vec3 land = peaks || cliffs ? vec3(0.36, 0.37, 0.44) : vec3(0.32, 0.5, 0.34);
        vec3 farCol = mix(haze, land, 0.3);
        vec3 nearCol = mix(haze, land * 0.85, 0.55);
        float aa = 0.004;
        if (peaks) farCol = mix(farCol, vec3(0.96, 0.97, 1.0), smoothstep(far - 0.05, far - 0.02, e) * 0.8);
        col = mix(col, farCol, 1.0 - smoothstep(far - aa, far + aa, e));
        // The nearer ridge fades into the haze at its foot, where water or mist takes over.
        vec3 foot = mix(nearCol, haze, smoothstep(near * 0.6, -0.02, e));
        col = mix(col, foot, 1.0 - smoothstep(near - aa, near + aa, e));
    }
#endif
    col += vec3(1.0, 0.92, 0.75) * (pow(sun, 400.0) * 0.9 + pow(sun, 12.0) * 0.18);
    outColor = vec4(col * uTint, 1.0);
}
)";

// A picture stretched over the whole target: the sky, drawn at a fraction of the screen's resolution, over
// the pixels no mesh covers; the 3D view drawn at a lower resolution, onto the screen.
const char* const kStretchFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 outColor;
uniform sampler2D uPicture;
void main() { outColor = vec4(texture(uPicture, vNdc * 0.5 + 0.5).rgb, 1.0); }
)";

// Writes one colour over everything the draw covers, alpha included, and leaves the mixing to the
// blend state. With ordinary source-alpha blending an alpha of 0.25 keeps three quarters of the
// picture beneath, 0 changes nothing and 1 hides it; with blending off, any alpha would replace
// the picture outright. It reads nothing from the vertex stage, so it can be paired with
// kFullscreenVertex, whose vNdc then simply goes unread.
const char* const kFadeFragment = R"(#version 330 core
out vec4 outColor;
uniform vec4 uColor;
void main() { outColor = uColor; }
)";

// The lighting both mesh shaders share (put after their version line): the sun, a sky-and-ground
// ambient, a highlight, a rim light against the sky, and fog; the surface texture projected on the box
// face the normal points out of.
const char* const kMeshLighting = R"(
uniform vec3 uToLight;
uniform vec3 uCameraPos;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uRimColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
const vec3 kSunColor = vec3(0.8, 0.76, 0.7);
const float kTextureScale = 255.0 / 160.0;  // the textures average about 160 of 255
vec2 SurfaceUv(vec3 world, vec3 n) {
    vec3 an = abs(n);
    return (an.y >= max(an.x, an.z) ? world.xz : (an.x >= an.z ? world.zy : world.xy)) * 0.5;
}
// Grass grows on top; the sides are earth under a lip of grass, with the earth's texture.
vec3 SurfaceColor(vec3 albedo, vec3 n, inout float layer) {
    if (layer > 0.5 && layer < 1.5) {
        bool top = n.y > 0.6;
        albedo = top ? mix(albedo, vec3(0.36, 0.55, 0.24), 0.4) : mix(albedo, vec3(0.5, 0.39, 0.29), 0.45);
        if (!top) layer = 0.0;
    }
    return albedo;
}
vec3 Ambient(vec3 n) { return mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5); }
float Highlight(vec3 n, vec3 v) { return pow(max(dot(n, normalize(uToLight + v)), 0.0), 40.0) * 0.15; }
float Rim(vec3 n, vec3 v) { return pow(1.0 - max(dot(n, v), 0.0), 3.0) * (0.5 + 0.5 * max(n.y, 0.0)) * 0.35; }
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
// How much of the sun reaches p, in the map's texture space. SHADOW_TAPS, set when compiling: 0 no shadow
// map, 1 one filtered tap, 4 a wider soft edge.
float SunVisible(vec3 p) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    // Outside the map nothing shades; the clamped map reads its edge there, so the compare is forced to lit.
    float outside = float(p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0);
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, p);
#else
    float o = uShadowTexel * 0.9;
    float lit = 0.25 * (texture(uShadowMap, p + vec3(-o, -o, 0.0)) + texture(uShadowMap, p + vec3(o, -o, 0.0)) +
                        texture(uShadowMap, p + vec3(-o, o, 0.0)) + texture(uShadowMap, p + vec3(o, o, 0.0)));
#endif
    return max(lit, outside);
#endif
}
float FogAt(vec3 world) {
    float f = clamp((length(world - uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    return f * f * (3.0 - 2.0 * f);
}
)";

// The model matrix fills locations 3 to 6, one per column, which is why the normal matrix starts
// at 7. Paint alpha chooses between tinting and replacing: 0 multiplies the instance colour by the
// paint, 1 uses the paint alone, and 0.5 with colour 0.4 and paint 0.5 gives 0.35. With BY_VERTEX,
// vLayer must be set before SurfaceColor, which takes it as inout and turns layer 1 into 0 on
// faces that do not point up. Fog is then shared out: at 0.25 the lit terms keep 0.75 and vExtra
// gains a quarter of the fog colour. Otherwise the normal is passed unnormalised, and the fragment
// shader normalises it after interpolation.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aPaint;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in float iSurface;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
#ifdef BY_VERTEX
out vec3 vBase;      // ambient-lit colour
out vec4 vSun;       // rgb: sunlit colour added where the sun reaches; a: its highlight
out vec3 vExtra;     // rim light and fog, added after the texture
out vec2 vUv;
out vec3 vShadow;    // the sun's map is an orthographic view, so no divide
flat out float vLayer;  // below 0, no texture
flat out float vAlpha;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    vec3 v = normalize(uCameraPos - world.xyz);
    vec3 albedo = mix(iColor.rgb * aPaint.rgb, aPaint.rgb, aPaint.a);
    vLayer = iSurface;
    vUv = SurfaceUv(world.xyz, n);
    if (iSurface >= 0.0) albedo = SurfaceColor(albedo, n, vLayer) * kTextureScale;
    float lambert = max(dot(n, uToLight), 0.0);
    float fog = FogAt(world.xyz);
    float keep = 1.0 - fog;
    vBase = albedo * Ambient(n) * keep;
    vSun = vec4(albedo * lambert * kSunColor * keep, Highlight(n, v) * lambert * keep);
    vExtra = uRimColor * Rim(n, v) * keep + uFogColor * fog;
    vShadow = (uShadowMatrix * world).xyz;
    vAlpha = iColor.a;
    gl_Position = uViewProj * world;
}
#else
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vShadow;
flat out float vSurface;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vSurface = iSurface;
    vShadow = uShadowMatrix * world;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vColor = vec4(mix(iColor.rgb * aPaint.rgb, aPaint.rgb, aPaint.a), iColor.a);
    gl_Position = uViewProj * world;
}
#endif
)";

// The surface's generated texture over the colour (projected on the box face the normal points out of),
// the sun with its shadow map, a sky-and-ground ambient, a highlight, a rim light against the sky, then fog.
const char* const kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadow;
flat in float vSurface;  // the texture layer; below 0, none (a figure's moving parts)
out vec4 outColor;
uniform sampler2DArray uSurfaces;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 albedo = vColor.rgb;
    if (vSurface >= 0.0) {
        float layer = vSurface;
        albedo = SurfaceColor(albedo, n, layer);
        albedo *= texture(uSurfaces, vec3(SurfaceUv(vWorld, n), layer)).rgb * kTextureScale;
    }
    float lambert = max(dot(n, uToLight), 0.0);
    float diffuse = lambert > 0.0 ? lambert * SunVisible(vShadow.xyz / vShadow.w) : 0.0;
    vec3 lit = albedo * (Ambient(n) + diffuse * kSunColor) + vec3(Highlight(n, v) * diffuse) + uRimColor * Rim(n, v);
    outColor = vec4(mix(lit, uFogColor, FogAt(vWorld)), vColor.a);
}
)";

// With BY_VERTEX the mesh vertex shader works the same lighting out at the vertices, for the lower quality
// levels, and this fragment shader finishes it: only the surface texture and the sun's shadow are looked
// up per pixel. Exact for the flat faces the levels are built of (their
// vertices are not shared between faces); softer highlights and fog on large and curved ones. The fog is
// folded into the three terms, so a pixel is tex * (base + sun * shadow) + extra.
const char* const kMeshByVertexFragment = R"(#version 330 core
in vec3 vBase;
in vec4 vSun;
in vec3 vExtra;
in vec2 vUv;
in vec3 vShadow;
flat in float vLayer;
flat in float vAlpha;
out vec4 outColor;
uniform sampler2DArray uSurfaces;
void main() {
    vec3 tex = vLayer >= 0.0 ? texture(uSurfaces, vec3(vUv, vLayer)).rgb : vec3(1.0);
    float sun = SunVisible(vShadow);
    outColor = vec4(tex * (vBase + vSun.rgb * sun) + vec3(vSun.a * sun) + vExtra, vAlpha);
}
)";

// Depth from the sun for the shadow map: only the position matters.
const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPos, 1.0); }
)";

// Empty because the depth written is the rasterised one from kDepthVertex; gl_FragDepth is never
// assigned, which leaves early depth testing possible. No colour output is declared, so a colour
// attachment bound during this pass would receive undefined values unless its writes are masked.
// kDepthVertex reads the same locations 0 and 3 as kMeshVertex, so the two can share one vertex
// layout. The map is later read through uShadowMatrix, which has to end in 0..1 texture space
// rather than the -1..1 clip space of uLightViewProj, since SunVisible treats coordinates at or
// beyond 0 and 1 as outside the map.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iDisc;
layout(location = 2) in float iStrength;
uniform mat4 uViewProj;
out vec2 vUv;
out float vStrength;
out vec3 vWorld;
void main() {
    vUv = aCorner;
    vStrength = iStrength;
    vWorld = iDisc.xyz + vec3(aCorner.x * iDisc.w, 0.015, aCorner.y * iDisc.w);
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// The shadow is a fixed dark colour whose strength is carried entirely by alpha, so it needs alpha
// blending. It is full out to 0.3 of the radius and gone at 1, which also makes the quad's corners
// invisible. Fog thins the alpha instead of tinting the colour, so a distant shadow disappears
// into ground that is already hazy. For example, strength 0.6 at r = 0.65 and halfway through the
// fog gives 0.6 * 0.5 * 0.5 = 0.15. This ramp is linear, whereas FogAt smooths its own: a quarter
// of the way in they give 0.25 and about 0.16. The 0.001 floor prevents division by zero when both
// fog distances are equal.
const char* const kShadowFragment = R"(#version 330 core
in vec2 vUv;
in float vStrength;
in vec3 vWorld;
out vec4 outColor;
uniform vec3 uCameraPos;
uniform vec2 uFog;
void main() {
    float r = length(vUv);
    float fog = clamp((length(vWorld - uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    float a = vStrength * (1.0 - smoothstep(0.3, 1.0, r)) * (1.0 - fog);
    outColor = vec4(0.04, 0.05, 0.12, a);
}
)";

// The positions arrive already in world space, with no model matrix, so ribbons and particles of
// different objects can share one buffer and one draw. aShape tells them apart in kEffectFragment:
// below 0.5 is a ribbon, anything else a particle. It is interpolated, so the vertices of a
// triangle must agree on it or the shape would switch partway across. aUv is measured from the
// middle, with 1 at the edge. A ribbon uses only y, across its width, and a particle uses the
// length of both. At y = 0.75 a ribbon has half its alpha, since its fade runs from 0.5 to 1.
const char* const kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aShape;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vShape;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Ribbons soften at their edges; particles are round with a brighter heart.
const char* const kEffectFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vShape;
in vec3 vWorld;
out vec4 outColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
void main() {
    vec3 col = vColor.rgb;
    float a;
    if (vShape < 0.5) {
        a = 1.0 - smoothstep(0.5, 1.0, abs(vUv.y));
        col = mix(col, vec3(1.0), (1.0 - smoothstep(0.0, 0.45, abs(vUv.y))) * 0.35);
    } else {
        float r = length(vUv);
        a = 1.0 - smoothstep(0.7, 1.0, r);
        col = mix(col, vec3(1.0), (1.0 - smoothstep(0.0, 0.45, r)) * 0.4);
    }
    float fog = clamp((length(vWorld - uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    outColor = vec4(mix(col, uFogColor, fog), vColor.a * a);
}
)";

// Takes positions in pixels from the top left with y down and flips y for clip space: on a 1280 by
// 720 screen, (320, 180) becomes (-0.5, 0.5). Depth is constant, so draw order decides what lies
// on top. aLocal is the offset from the element's centre and aHalf its half size, both in pixels,
// so box and glyph distances come out in pixels too. A shadow's alpha reaches zero only blur
// pixels outside the shape, so its quad must extend that far beyond aHalf or the softness is cut
// off. vParams is flat, so the vertices of one element should carry the same values.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vHalf;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
void main() {
    vLocal = aLocal;
    vHalf = aHalf;
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Shapes are signed distances (negative inside), so every edge is smooth at any size. The glyph's space
// runs -1..1 over the element's shorter side, y up.
const char* const kUiFragment = R"(#version 330 core
in vec2 vLocal;
in vec2 vHalf;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;  // corner radius (pixels), glyph, mode (0 shape, 1 text, 2 shadow), blur
out vec4 outColor;
uniform sampler2D uText;

float dot2(vec2 v) { return dot(v, v); }
float sdBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdSegment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
float sdTriangleUp(vec2 p, float r) {
    const float k = 1.7320508;
    p.x = abs(p.x) - r;
    p.y = p.y + r / k;
    if (p.x + k * p.y > 0.0) p = vec2(p.x - k * p.y, -k * p.x - p.y) / 2.0;
    p.x -= clamp(p.x, -2.0 * r, 0.0);
    return -length(p) * sign(p.y);
}
float sdHeart(vec2 p) {
    p.x = abs(p.x);
    if (p.y + p.x > 1.0) return sqrt(dot2(p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
    return sqrt(min(dot2(p - vec2(0.0, 1.0)), dot2(p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}
float sdStar5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
// An arc around +y, covering the angles within aperture of it.
float sdArc(vec2 p, float aperture, float ra, float rb) {
    vec2 sc = vec2(sin(aperture), cos(aperture));
    p.x = abs(p.x);
    return ((sc.y * p.x > sc.x * p.y) ? length(p - sc * ra) : abs(length(p) - ra)) - rb;
}
vec2 rotate(vec2 p, float a) { float c = cos(a), s = sin(a); return vec2(c * p.x - s * p.y, s * p.x + c * p.y); }

// Distance to glyph g at q; shade darkens the inner details (a coin's rim).
float glyph(int g, vec2 q, out float shade) {
    shade = 1.0;
    if (g == 1) return length(q) - 0.95;
    if (g == 2) return abs(length(q) - 0.8) - 0.15;
    if (g == 3) return sdHeart(q * 0.62 + vec2(0.0, 0.55)) / 0.62;
    if (g == 16) return abs(sdHeart(q * 0.62 + vec2(0.0, 0.55)) / 0.62) - 0.12;
    if (g == 4) return sdStar5(q + vec2(0.0, 0.1), 1.0, 0.45);
    if (g == 5) return sdTriangleUp(vec2(-q.y, q.x + 0.2), 0.72) - 0.08;
    if (g == 6) return min(sdBox(q - vec2(0.36, 0.0), vec2(0.2, 0.75), 0.08), sdBox(q + vec2(0.36, 0.0), vec2(0.2, 0.75), 0.08));
    if (g == 7) return min(sdSegment(q, vec2(-0.62, 0.0), vec2(0.65, 0.0)),
                           min(sdSegment(q, vec2(-0.62, 0.0), vec2(-0.1, 0.52)), sdSegment(q, vec2(-0.62, 0.0), vec2(-0.1, -0.52)))) - 0.15;
    if (g == 8) return min(sdSegment(q, vec2(-0.58), vec2(0.58)), sdSegment(q, vec2(-0.58, 0.58), vec2(0.58, -0.58))) - 0.16;
    if (g == 9) return min(sdSegment(q, vec2(-0.65, 0.05), vec2(-0.2, -0.45)), sdSegment(q, vec2(-0.2, -0.45), vec2(0.68, 0.5))) - 0.15;
    if (g == 10) {
        if (abs(length(q) - 0.66) - 0.07 < 0.0) shade = 0.78;
        if (length(q - vec2(-0.3, 0.35)) < 0.16) shade = 1.25;
        return length(q) - 0.95;
    }
    if (g == 11) {
        float a = atan(q.y, q.x);
        float outer = length(q) - (0.7 + 0.24 * smoothstep(-0.25, 0.25, cos(a * 8.0)));
        return max(outer * 0.7, 0.3 - length(q));
    }
    if (g == 12) {
        float head = length((q - vec2(-0.28, -0.52)) * vec2(1.0, 1.3)) - 0.3;
        float stem = sdBox(q - vec2(0.0, 0.12), vec2(0.07, 0.64), 0.0);
        float flag = sdSegment(q, vec2(0.0, 0.72), vec2(0.48, 0.3)) - 0.09;
        return min(min(head, stem), flag);
    }
    if (g == 13) {
        float roof = sdTriangleUp(q - vec2(0.0, 0.3), 0.95) - 0.05;
        float body = sdBox(q - vec2(0.0, -0.42), vec2(0.62, 0.48), 0.06);
        float door = sdBox(q - vec2(0.0, -0.62), vec2(0.17, 0.3), 0.04);
        return max(min(roof, body), -door);
    }
    if (g == 14) {
        float arc = sdArc(rotate(q, -2.6), 2.45, 0.62, 0.14);
        vec2 end = 0.62 * vec2(cos(0.28), sin(0.28));
        vec2 t = vec2(-sin(0.28), cos(0.28));
        vec2 v = q - end - t * 0.08;
        float head = sdTriangleUp(vec2(v.x * t.y - v.y * t.x, v.x * t.x + v.y * t.y), 0.3);
        return min(arc, head);
    }
    if (g == 15) {
        float body = sdBox(q - vec2(0.0, -0.38), vec2(0.66, 0.5), 0.12);
        float shackle = sdArc(q - vec2(0.0, 0.22), 1.5708, 0.4, 0.11);
        float legs = min(sdSegment(q, vec2(-0.4, 0.22), vec2(-0.4, -0.1)), sdSegment(q, vec2(0.4, 0.22), vec2(0.4, -0.1))) - 0.11;
        float hole = length(q - vec2(0.0, -0.34)) - 0.13;
        if (hole < 0.0) shade = 0.55;
        return min(body, min(shackle, legs));
    }
    return 1.0;
}

// UI_SHADER, set when compiling, picks what one program draws: 0 boxes (rounded or not, and their
// shadows), 1 texts, 2 the glyph GLYPH (an icon, and its shadow).
void main() {
#if UI_SHADER == 1
    outColor = vec4(vColor.rgb, vColor.a * texture(uText, vUv).a);
#else
    int mode = int(vParams.z + 0.5);
    float d;
    float shade = 1.0;
    vec3 col = vColor.rgb;
#if UI_SHADER == 0
    float r = min(vParams.x, min(vHalf.x, vHalf.y));
    d = sdBox(vLocal, vHalf, r);
    // Rounded buttons catch a little light at the top.
    if (r > 0.5 && mode == 0) col *= 1.07 - 0.14 * (vLocal.y / vHalf.y * 0.5 + 0.5);
#else
    float s = min(vHalf.x, vHalf.y);
    d = glyph(GLYPH, vec2(vLocal.x, -vLocal.y) / s, shade) * s;
#endif
    float w = max(fwidth(d), 0.0001);
    if (mode == 2) {
        float blur = max(vParams.w, 1.0);
        outColor = vec4(0.0, 0.0, 0.0, vColor.a * (1.0 - smoothstep(-blur, blur, d)));
    } else {
        outColor = vec4(col * shade, vColor.a * clamp(0.5 - d / w, 0.0, 1.0));
    }
#endif
}
)";

}  // namespace rh::desktop::shaders
