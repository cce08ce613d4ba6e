#pragma once
// GLSL 3.30 sources of the renderer's programs.

namespace rh::desktop::shaders {

extern const char* const kFullscreenVertex;  // a triangle over the screen from gl_VertexID
extern const char* const kSkyFragment;
extern const char* const kStretchFragment;  // a texture over the whole target
extern const char* const kFadeFragment;
extern const char* const kMeshLighting;  // shared by the mesh shaders, put after their version line
extern const char* const kMeshVertex;  // instanced; BY_VERTEX: lit at the vertices, for kMeshByVertexFragment
extern const char* const kMeshFragment;
extern const char* const kMeshByVertexFragment;
extern const char* const kDepthVertex;  // instanced, into the sun's shadow map
extern const char* const kDepthFragment;
extern const char* const kShadowVertex;  // instanced discs
extern const char* const kShadowFragment;
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace rh::desktop::shaders
