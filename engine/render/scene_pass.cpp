/*
 * Draws shapes and particles as instanced meshes under one directional light with a shadow map,
 * and works out how little of the frame must be drawn again. prepare() collects shapes into
 * batches, flattens them into one staging array, places the light and compares the result with
 * what draw() last recorded. draw() then uploads the instances if they changed, renews the shadow
 * map if it is stale, and paints the whole frame or each box of an area. The staging array, its
 * parallel per-instance records and the per-batch offsets are matched purely by position, so every
 * walk over the batches must go through the opaque list first, then the transparent one.
 */
#include "engine/render/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/particles.h"
#include "engine/physics/camera.h"

namespace engine::render {

namespace {

// Attribute locations follow the order in which a ShapeInstance is filled: model columns 2 to 5,
// colour 6, normal columns 7 to 9. The normal matrix is worked out on the CPU, once per instance,
// so uneven scaling does not tilt the normals.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec4 vLightPos;
void main() {
  vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
  vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
  vColor = aColor;
  vLightPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// After the version line: "#define SHADOW_TAPS 1" or 4.
const char* kLitFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec4 vLightPos;
uniform sampler2DShadow uShadow;
uniform vec3 uLightDir;
uniform vec2 uShadowTexel;
uniform float uShadowOn;
out vec4 fragColor;
float lightVisibility(float ndl) {
  if (uShadowOn < 0.5) return 1.0;
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0008 + 0.0025 * (1.0 - ndl);
#if SHADOW_TAPS == 1
  // One filtered tap: it compares a 2 x 2 block.
  return texture(uShadow, vec3(p.xy, p.z - bias));
#else
  // Four filtered taps: each compares a 2 x 2 block, so 16 texels soften the edge.
  float sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2((i & 1) == 0 ? -0.75 : 0.75, (i & 2) == 0 ? -0.75 : 0.75);
    sum += texture(uShadow, vec3(p.xy + o * uShadowTexel, p.z - bias));
  }
  return sum * 0.25;
#endif
}
void main() {
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, -uLightDir), 0.0);
  float lit = ndl > 0.0 ? lightVisibility(ndl) : 0.0;
  vec3 ambient = mix(vec3(0.42, 0.44, 0.52), vec3(0.64, 0.64, 0.66), n.y * 0.5 + 0.5);
  vec3 sun = vec3(1.0, 0.96, 0.88) * 0.46 * ndl * lit;
  fragColor = vec4(vColor.rgb * (ambient + sun), vColor.a);
}
)";

// Uses the same locations as the lit shader, so one instance buffer feeds both passes.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// Writes no colour: the depth the rasteriser stores is all the shadow map needs.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Rounds to thousandths, so 0.2504 and 0.2496 both give 250 and share one cached mesh, built at
// the size that came first.
int quantise(float v) { return static_cast<int>(std::lround(v * 1000.0f)); }

}  // namespace

// The direction in which light travels. Its y must stay negative: prepare() divides by -y to
// follow shadows down to the lowest shape.
Vec3 ScenePass::lightDirection() { return glm::normalize(Vec3(0.38f, -1.0f, -0.42f)); }

// The cheap setting changes three things together: the map's size, the number of taps in the
// shader, and the use of plain boxes in place of rounded ones in the shadow map.
ScenePass::ScenePass(ShadowQuality shadows) {
  const bool cheap = shadows == ShadowQuality::Cheap;
  cheapShadows_ = cheap;
  shadowSize_ = cheap ? 512 : 1024;
  // GLSL wants #version first, so the tap count goes between it and the body. The body opens with
  // a line break, which ends the #define.
  const std::string fragment = std::string("#version 330 core\n#define SHADOW_TAPS ") + (cheap ? "1" : "4") + kLitFragment;
  lit_ = std::make_unique<ShaderProgram>("shape", kLitVertex, fragment.c_str());
  depth_ = std::make_unique<ShaderProgram>("shadow", kDepthVertex, kDepthFragment);
  // RoundedBox gets no entry here; meshFor() handles that kind before it looks in this map.
  unitMeshes_[ShapeKind::Box] = std::make_unique<GpuMesh>(makeUnitBox());
  unitMeshes_[ShapeKind::Cylinder] = std::make_unique<GpuMesh>(makeUnitCylinder());
  unitMeshes_[ShapeKind::Quad] = std::make_unique<GpuMesh>(makeUnitQuad());
  unitMeshes_[ShapeKind::Arrow] = std::make_unique<GpuMesh>(makeUnitArrow());
  unitMeshes_[ShapeKind::Sphere] = std::make_unique<GpuMesh>(makeUnitSphere());
  gl::genBuffers(1, &instanceBuffer_);
  gl::genBuffers(1, &culledBuffer_);

  gl::genTextures(1, &shadowTexture_);
  gl::bindTexture(gl::kTexture2D, shadowTexture_);
  gl::texImage2D(gl::kTexture2D, 0, static_cast<gl::GLint>(gl::kDepthComponent24), shadowSize_, shadowSize_, 0,
                 gl::kDepthComponent, gl::kUnsignedInt, nullptr);
  gl::texParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
  gl::texParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
  gl::texParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
  gl::texParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
  // A sampler2DShadow needs compare mode. Together with linear filtering, a look-up returns a
  // blend of comparison results, not a depth.
  gl::texParameteri(gl::kTexture2D, gl::kTextureCompareMode, gl::kCompareRefToTexture);
  gl::texParameteri(gl::kTexture2D, gl::kTextureCompareFunc, gl::kLequal);
  gl::genFramebuffers(1, &shadowFbo_);
  gl::bindFramebuffer(gl::kFramebuffer, shadowFbo_);
  gl::framebufferTexture2D(gl::kFramebuffer, gl::kDepthAttachment, gl::kTexture2D, shadowTexture_, 0);
  // An id of 0 marks shadows as unavailable: prepare() then leaves them off and the lit shader
  // treats each point as unshadowed.
  if (gl::checkFramebufferStatus(gl::kFramebuffer) != gl::kFramebufferComplete) {
    gl::deleteFramebuffers(1, &shadowFbo_);
    shadowFbo_ = 0;
  }
  gl::bindFramebuffer(gl::kFramebuffer, 0);
}

// The GL context must still be current here.
ScenePass::~ScenePass() {
  gl::deleteBuffers(1, &instanceBuffer_);
  gl::deleteBuffers(1, &culledBuffer_);
  if (shadowFbo_) gl::deleteFramebuffers(1, &shadowFbo_);
  gl::deleteTextures(1, &shadowTexture_);
}

// Most kinds share a unit mesh that the instance matrix scales. A rounded box is built at its real
// size, because scaling a unit one unevenly would stretch its corners.
const GpuMesh& ScenePass::meshFor(const Shape& s) {
  if (s.kind != ShapeKind::RoundedBox) return *unitMeshes_.at(s.kind);
  auto key = std::make_tuple(quantise(s.size.x), quantise(s.size.y), quantise(s.size.z), quantise(s.cornerRadius));
  auto it = roundedMeshes_.find(key);
  if (it != roundedMeshes_.end()) return *it->second;
  if (roundedMeshes_.size() >= 256) roundedMeshes_.clear();  // sizes that animate would grow it forever
  auto mesh = std::make_unique<GpuMesh>(makeRoundedBox(s.size, s.cornerRadius));
  const GpuMesh& ref = *mesh;
  roundedMeshes_.emplace(key, std::move(mesh));
  return ref;
}

// Regroups the active shapes by mesh and shadow casting. Batches are emptied rather than removed,
// so their order holds from frame to frame and prepare() can compare layouts.
void ScenePass::collect(Runtime& rt) {
  for (auto* list : {&opaque_, &transparent_}) {
    for (auto& b : *list) {
      b.instances.clear();
      b.ambient.clear();
    }
  }
  proxies_.clear();
  proxyAmbient_.clear();
  haveBounds_ = false;
  const float inf = std::numeric_limits<float>::max();
  boundsMin_ = Vec3(inf);
  boundsMax_ = Vec3(-inf);
  // The floor takes in every collected shape, casting or not, since shadows can fall on any of
  // them; the bounds above take in casters only.
  floorY_ = inf;
  // Casting is part of the key because the shadow pass takes or skips a batch as a whole. The
  // returned reference holds only until the next batch is added to that list.
  auto batchFor = [](std::vector<Batch>& list, const GpuMesh* mesh, bool casts) -> Batch& {
    for (auto& b : list)
      if (b.mesh == mesh && b.casts == casts) return b;
    list.push_back({mesh, {}, casts, {}});
    return list.back();
  };
  rt.forEachActiveObject([&](Object& o) {
    bool ambient = false, asked = false;
    for (Shape* s : o.getAll<Shape>()) {
      // A shape fading to zero alpha drops out of its batch, which changes the layout and makes
      // prepare() report Change::Other.
      if (!s->activeAndEnabled() || s->color.a <= 0.0f) continue;
      Mat4 world = o.transform().worldMatrix();
      // A quad has no thickness: its height must not flatten the model (and its normals) to nothing.
      Mat4 sized = glm::scale(world, s->kind == ShapeKind::Quad ? Vec3(s->size.x, 1.0f, s->size.z) : s->size);
      // The rounded mesh already has its real size, so scaling it again would be wrong; its scaled
      // matrix still serves the bounds and the proxy below.
      Mat4 model = s->kind == ShapeKind::RoundedBox ? world : sized;
      glm::mat3 linear(model);
      // The inverse below divides by this determinant, so a collapsed shape would get infinite
      // normals. A uniform scale under about 0.0001 is dropped.
      if (std::abs(glm::determinant(linear)) < 1e-12f) continue;
      glm::mat3 normal = glm::inverseTranspose(linear);
      ShapeInstance inst{model, s->color, normal[0], normal[1], normal[2]};
      bool opaque = s->color.a >= 0.999f;
      bool casts = opaque && s->castShadow;
      // Asked at most once per object, and only when one of its shapes gets this far.
      if (!asked) {
        ambient = o.inAmbient();
        asked = true;
      }
      Batch& batch = batchFor(opaque ? opaque_ : transparent_, &meshFor(*s), casts);
      batch.instances.push_back(inst);
      batch.ambient.push_back(ambient);
      batch.rounded = s->kind == ShapeKind::RoundedBox;
      // With cheap shadows, a plain box of the same size stands in for a rounded one in the shadow
      // map, so all of them go in one draw whatever their meshes.
      if (casts && batch.rounded && cheapShadows_) {
        proxies_.push_back({sized, s->color, normal[0], normal[1], normal[2]});
        proxyAmbient_.push_back(ambient);
      }
      // The bits of c pick the corner: 5 gives (0.5, -0.5, 0.5). A quad counts as one unit thick
      // here, because its sized matrix keeps a height of 1.
      for (int c = 0; c < 8; ++c) {
        Vec3 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
        Vec3 p = Vec3(sized * Vec4(corner, 1.0f));
        floorY_ = std::min(floorY_, p.y);
        if (!casts) continue;
        boundsMin_ = glm::min(boundsMin_, p);
        boundsMax_ = glm::max(boundsMax_, p);
      }
      haveBounds_ = haveBounds_ || casts;
    }
    if (ParticleEffect* fx = o.get<ParticleEffect>(); fx && fx->activeAndEnabled()) addParticles(*fx);
    return true;
  });
}

// Adds the particles to the batch of boxes that cast no shadow. They are not marked ambient, so a
// moving particle makes prepare() report Change::Other, and they leave the light's bounds and the
// floor alone.
void ScenePass::addParticles(const ParticleEffect& fx) {
  if (fx.particles().empty()) return;
  const GpuMesh* mesh = unitMeshes_.at(ShapeKind::Box).get();
  Batch* batch = nullptr;
  for (auto& b : opaque_)
    if (b.mesh == mesh && !b.casts) batch = &b;
  if (!batch) {
    opaque_.push_back({mesh, {}, false, {}});
    batch = &opaque_.back();
  }
  // Confetti: thin flakes tumbling about an axis of their own, seeded by where they started.
  size_t i = 0;
  for (const Particle& p : fx.particles()) {
    // The index advances for faded particles too, so skipping one does not change the tumbling of
    // those after it.
    float seed = static_cast<float>(i++) * 1.618f;
    Vec3 axis = glm::normalize(Vec3(std::sin(seed * 3.1f), std::cos(seed * 1.7f), std::sin(seed * 2.3f) + 0.01f));
    Mat4 model = glm::translate(Mat4(1), p.position);
    // Turns at 6 to 10 radians per unit of age: index 3 has seed 4.854, hence a rate of 6.854.
    model = glm::rotate(model, seed + p.age * (6.0f + std::fmod(seed, 4.0f)), axis);
    // Shrinking through the last quarter of its life, a particle leaves without popping out.
    float fade = p.lifetime > 0 ? std::clamp((p.lifetime - p.age) / (0.25f * p.lifetime), 0.0f, 1.0f) : 1.0f;
    // With a lifetime of 2, fade is 1 up to age 1.5, 0.5 at 1.75 and 0 at 2. Going on with 0 would
    // give a matrix that has no inverse for the normals.
    if (fade <= 0) continue;
    model = glm::scale(model, Vec3(p.size, p.size * 0.12f, p.size * 0.7f) * fade);
    glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    Color c = p.color;
    c.a = 1;
    batch->instances.push_back({model, c, normal[0], normal[1], normal[2]});
    batch->ambient.push_back(false);
    ++stats_.particles;
  }
}

// Flattens the batches into one array, opaque, transparent, then proxies, with one record in
// staged_ per instance. Returns the count without the proxies, which are not visible shapes.
size_t ScenePass::stage() {
  staging_.clear();
  staged_.clear();
  offsets_.clear();
  layout_.clear();
  for (auto* list : {&opaque_, &transparent_}) {
    for (auto& b : *list) {
      // An empty batch gets an offset as well, so that a counter running over both lists stays in
      // step.
      offsets_.push_back(staging_.size() * sizeof(ShapeInstance));
      layout_.emplace_back(b.mesh, b.instances.size(), b.casts);
      staging_.insert(staging_.end(), b.instances.begin(), b.instances.end());
      // Whether this very instance is drawn into the shadow map; under cheap shadows a rounded box
      // casts, but its proxy is what gets drawn there.
      const bool mapped = b.casts && !(cheapShadows_ && b.rounded);
      for (bool ambient : b.ambient) staged_.push_back({b.mesh, ambient, b.casts, mapped, true});
    }
  }
  const size_t shapes = staging_.size();
  proxyOffset_ = shapes * sizeof(ShapeInstance);
  // The proxies get an entry with no mesh, so a change in their number shows in the layout too. It
  // is added even for zero proxies, which keeps the layout of a frame with a camera from being
  // empty.
  layout_.emplace_back(nullptr, proxies_.size(), true);
  staging_.insert(staging_.end(), proxies_.begin(), proxies_.end());
  const GpuMesh* box = unitMeshes_.at(ShapeKind::Box).get();
  for (bool ambient : proxyAmbient_) staged_.push_back({box, ambient, true, true, false});
  return shapes;
}

// Keeps the light where it is while the casters' bounds stay within the slack, because a new fit
// would shift every shadow. The comparison is with the bounds last fitted, not with the last
// frame's, so slow drift adds up and does trigger a new fit.
void ScenePass::placeLight() {
  const Vec3 slack(kLightSlack);
  if (placed_ && glm::all(glm::lessThanEqual(glm::abs(boundsMin_ - placedMin_), slack)) &&
      glm::all(glm::lessThanEqual(glm::abs(boundsMax_ - placedMax_), slack)))
    return;
  placed_ = true;
  placedMin_ = boundsMin_;
  placedMax_ = boundsMax_;
  Vec3 centre = (boundsMin_ + boundsMax_) * 0.5f;
  // Half the diagonal plus 1: casters spanning 6 x 8 x 0 give a radius of 6, which puts the
  // light's eye 12 from the centre.
  float radius = glm::length(boundsMax_ - boundsMin_) * 0.5f + 1.0f;
  Vec3 dir = lightDirection();
  // lookAt() needs an up vector that is not parallel to the view, hence the other axis for a
  // nearly vertical light.
  Mat4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (int c = 0; c < 8; ++c) {
    Vec3 p((c & 1) ? boundsMax_.x : boundsMin_.x, (c & 2) ? boundsMax_.y : boundsMin_.y, (c & 4) ? boundsMax_.z : boundsMin_.z);
    Vec3 v = Vec3(view * Vec4(p, 1.0f));
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  const float margin = 0.5f;
  // World units per texel along the wider side: a width of 9 plus both margins, over 1024 texels,
  // is about 0.0098. prepare() grows its shadow boxes by it.
  lightTexel_ = std::max(hi.x - lo.x, hi.y - lo.y) / static_cast<float>(shadowSize_) + 2.0f * margin / static_cast<float>(shadowSize_);
  // Receivers below the casters (the ground) must lie inside the depth range too.
  lightViewProj_ = glm::ortho(lo.x - margin, hi.x + margin, lo.y - margin, hi.y + margin, std::max(0.01f, -hi.z - margin),
                              -lo.z + radius * 2.0f) * view;
}

// Reads the instance buffer, so it has to come after the upload. It leaves its own framebuffer and
// viewport set, and draw() puts the target's back.
void ScenePass::drawShadowMap() {
  gl::bindFramebuffer(gl::kFramebuffer, shadowFbo_);
  gl::viewport(0, 0, shadowSize_, shadowSize_);
  // A clear obeys the scissor and the depth mask, so both are reset before it; otherwise old
  // depths could remain in the map.
  gl::disable(gl::kScissorTest);
  gl::enable(gl::kDepthTest);
  gl::depthMask(gl::kTrue);
  gl::clear(gl::kDepthBufferBit);
  gl::disable(gl::kCullFace);
  gl::enable(gl::kPolygonOffsetFill);
  // Pushes the stored depths away from the light, which together with the shader's bias keeps lit
  // surfaces from shadowing themselves.
  gl::polygonOffset(1.5f, 2.0f);
  depth_->use();
  depth_->set("uLightViewProj", lightViewProj_);
  for (size_t i = 0; i < opaque_.size(); ++i) {
    // The index fits offsets_ directly because the opaque batches were staged first. Transparent
    // ones do not cast and are not visited.
    if (!opaque_[i].casts || opaque_[i].instances.empty() || (cheapShadows_ && opaque_[i].rounded)) continue;
    opaque_[i].mesh->drawInstanced(instanceBuffer_, offsets_[i], static_cast<int>(opaque_[i].instances.size()));
    ++stats_.drawCalls;
  }
  if (!proxies_.empty()) {
    unitMeshes_.at(ShapeKind::Box)->drawInstanced(instanceBuffer_, proxyOffset_, static_cast<int>(proxies_.size()));
    ++stats_.drawCalls;
  }
  gl::disable(gl::kPolygonOffsetFill);
}

// Copies, for each box of the area, the instances that meet it, and notes one run per batch. A
// shape that meets two boxes is copied twice.
void ScenePass::cull(const PixelArea& area) {
  const View& v = view_;
  const Vec2 half(static_cast<float>(v.width) * 0.5f, static_cast<float>(v.height) * 0.5f);
  // Each drawn shape's box on screen; all of it for one reaching behind the eye.
  std::vector<PixelBox> onScreen(staging_.size());
  for (size_t i = 0; i < staging_.size(); ++i) {
    // Proxies are not drawn on screen. Their records lie after those of the batches, so the loop
    // over the boxes does not read them.
    if (!staged_[i].lit) continue;
    const Vec3 lo = staged_[i].mesh->boundsMin(), hi = staged_[i].mesh->boundsMax();
    Vec2 a(std::numeric_limits<float>::max()), b(-std::numeric_limits<float>::max());
    bool behind = false;
    for (int k = 0; k < 8 && !behind; ++k) {
      const Vec4 c = v.viewProj * (staging_[i].model * Vec4((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 1.0f));
      // Put as a negation so that a NaN counts as behind too.
      behind = !(c.w > 1e-6f);
      // From -1..1 to pixels: in a frame 800 wide, 0.5 becomes (0.5 + 1) * 400 = 600.
      const Vec2 p = (Vec2(c.x / c.w, c.y / c.w) + Vec2(1.0f)) * half;
      a = glm::min(a, p);
      b = glm::max(b, p);
    }
    onScreen[i] = behind ? PixelBox{0, 0, v.width, v.height} : PixelBox::around(a, b);
  }
  culled_.clear();
  culledRuns_.clear();
  for (const PixelBox& box : area.boxes()) {
    size_t slot = 0;
    for (auto* list : {&opaque_, &transparent_}) {
      for (const Batch& batch : *list) {
        const size_t first = offsets_[slot++] / sizeof(ShapeInstance), start = culled_.size();
        for (size_t k = 0; k < batch.instances.size(); ++k)
          if (onScreen[first + k].overlaps(box)) culled_.push_back(staging_[first + k]);
        // Recorded even when empty, since draw() finds a run by its position.
        culledRuns_.emplace_back(start * sizeof(ShapeInstance), static_cast<int>(culled_.size() - start));
      }
    }
  }
  if (culled_.empty()) return;
  gl::bindBuffer(gl::kArrayBuffer, culledBuffer_);
  gl::bufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(culled_.size() * sizeof(ShapeInstance)), culled_.data(), gl::kStreamDraw);
}

// Gathers the frame and compares it with the state draw() last recorded, not with the last
// prepare(), so changes that were prepared but not drawn are still found next time.
ScenePass::Change ScenePass::prepare(Runtime& rt, int width, int height) {
  stats_ = {};
  View v;
  v.width = width;
  v.height = height;
  Camera* camera = Camera::main(rt);
  v.background = camera ? camera->background : Color(0.12f, 0.12f, 0.14f, 1.0f);
  // A frame without width or height takes the path without a camera, which avoids dividing by zero
  // in the aspect below.
  v.camera = camera && width > 0 && height > 0;
  if (v.camera) {
    collect(rt);
    stats_.instances = static_cast<int>(stage());
    v.shadows = haveBounds_ && shadowFbo_;
    if (v.shadows) placeLight();
    // With no casters the last placement is carried along, so their absence alone does not read as
    // a moved light.
    v.lightViewProj = lightViewProj_;
    Mat4 view = camera->viewMatrix();
    v.viewProj = camera->projectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * view;
    // A view with a mirror in it turns outward faces clockwise on screen.
    v.mirrored = glm::determinant(glm::mat3(view)) < 0;
  } else {
    staging_.clear();
    staged_.clear();
    layout_.clear();
  }
  view_ = v;
  damage_ = {};
  // Equal layouts mean equal meshes and counts in the same order, which is what lets the loop
  // below compare the two arrays index by index.
  if (!haveDrawn_ || layout_ != drawnLayout_) {
    uploaded_ = shadowFresh_ = false;
    return Change::Other;
  }
  bool moved = false, otherMoved = false, casterMoved = false, anywhere = false;
  const Vec2 half(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
  // A world point in pixels of the frame (origin bottom-left); false behind the eye.
  auto onScreen = [&](const Vec3& p, Vec2& out) {
    Vec4 c = v.viewProj * Vec4(p, 1.0f);
    if (!(c.w > 1e-6f)) return false;
    out = (Vec2(c.x / c.w, c.y / c.w) + Vec2(1.0f)) * half;
    return true;
  };
  PixelArea damage;
  // They are put back to their drawn state below, so movement is measured from there and adds up:
  // at 0.2 pixels a frame, a shape waits at 0.2 and 0.4 and is drawn at 0.6.
  std::vector<size_t> held;  // ambient shapes that moved less than kSlightPixels since drawn
  struct Along {
    size_t index;
    PixelBox was, now;
  };
  std::vector<Along> along;  // the same without a shadow: held only when nothing else is drawn
  const Vec3 light = lightDirection();
  for (size_t i = 0; i < staging_.size(); ++i) {
    if (std::memcmp(&staging_[i], &drawnStaging_[i], sizeof(ShapeInstance)) == 0) continue;
    moved = true;
    const Staged& st = staged_[i];
    if (!st.ambient) {
      otherMoved = true;
      // One mover that is not ambient settles the result, so the rest need no look.
      break;
    }
    // The whole frame is already to be drawn, but the loop goes on, since a later shape that is
    // not ambient would still change the result.
    if (anywhere) continue;
    // The corners of the mesh's box, now and as drawn: how far they moved, and where.
    const Vec3 lo = st.mesh->boundsMin(), hi = st.mesh->boundsMax();
    Vec3 worldLo(std::numeric_limits<float>::max()), worldHi(-std::numeric_limits<float>::max());
    Vec2 screenLo[2], screenHi[2];
    // Side 0 is the shape now, side 1 as last drawn.
    for (int side = 0; side < 2; ++side) screenLo[side] = Vec2(std::numeric_limits<float>::max()), screenHi[side] = -screenLo[side];
    float shift = 0;  // pixels
    for (int k = 0; k < 8 && !anywhere; ++k) {
      const Vec4 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 1.0f);
      Vec2 at[2];
      for (int side = 0; side < 2; ++side) {
        const Vec3 p(Vec3((side == 0 ? staging_[i] : drawnStaging_[i]).model * corner));
        worldLo = glm::min(worldLo, p);
        worldHi = glm::max(worldHi, p);
        // A corner behind the eye has no place in pixels, so the damage cannot be bounded and
        // becomes the whole frame.
        if (!onScreen(p, at[side])) anywhere = true;
        screenLo[side] = glm::min(screenLo[side], at[side]);
        screenHi[side] = glm::max(screenHi[side], at[side]);
      }
      // The largest move of any corner, so a shape turning on the spot counts as moving too.
      shift = std::max(shift, glm::length(at[0] - at[1]));
    }
    if (anywhere) continue;
    const PixelBox was = PixelBox::around(screenLo[1], screenHi[1]), now = PixelBox::around(screenLo[0], screenHi[0]);
    // Moved less than half a pixel: drawn where it was until it has moved that far. One that
    // casts no shadow (a small box to draw) comes along where a frame is drawn over it anyway.
    if (shift < kSlightPixels && staging_[i].color == drawnStaging_[i].color) {
      if (st.casts || !st.lit)
        held.push_back(i);
      else
        along.push_back({i, was, now});
      continue;
    }
    casterMoved = casterMoved || st.mapped;
    // The old place has to be erased and the new one painted. A proxy is not visible itself and
    // adds only its shadow, further down.
    if (st.lit) damage.add(was), damage.add(now);
    if (!st.casts || !v.shadows) continue;
    // Its shadow: the box, grown by the texels a filtered look-up reads about a point, swept
    // along the light down to the lowest shape. What lies nearer the light than the box does not
    // see it in the map.
    const Vec3 grow(3.0f * lightTexel_ + 0.05f);
    // With a texel of 0.01 units the box grows by 0.08 on each side.
    worldLo -= grow;
    worldHi += grow;
    Vec2 shadowLo(std::numeric_limits<float>::max()), shadowHi(-std::numeric_limits<float>::max());
    for (int k = 0; k < 8 && !anywhere; ++k) {
      const Vec3 corner((k & 1) ? worldHi.x : worldLo.x, (k & 2) ? worldHi.y : worldLo.y, (k & 4) ? worldHi.z : worldLo.z);
      // The way along the light to the floor: the light's y is about -0.87, so a corner 2 above
      // the floor travels about 2.3. Growing can put a corner below the floor, hence the lower
      // limit of 0.
      const float down = std::max(0.0f, corner.y - floorY_) / -light.y;
      // While all these points lie in front of the eye, the box around their pixels also holds
      // everything swept between them.
      for (const Vec3& p : {corner, corner + light * down}) {
        Vec2 at;
        if (!onScreen(p, at)) anywhere = true;
        shadowLo = glm::min(shadowLo, at);
        shadowHi = glm::max(shadowHi, at);
      }
    }
    if (!anywhere) damage.add(PixelBox::around(shadowLo, shadowHi));
  }
  // One without a shadow comes along only where the frame is drawn anyway (its box meets what
  // the others moved over); elsewhere it waits as it would with nothing else drawn, so a frame
  // drawn for a pulse or a bob elsewhere is not drawn in a box more for each such shape.
  for (const Along& a : along) {
    // Boxes added here count for the shapes that follow, so one shape can bring a later one along.
    if (damage.meets(a.was) || damage.meets(a.now))
      damage.add(a.was), damage.add(a.now);
    else
      held.push_back(a.index);
  }
  const bool lightMoved = !(v.lightViewProj == drawnView_.lightViewProj);
  // Without this, a light placed again would read as a changed view and return Change::Other
  // instead of ambient damage over the whole frame.
  View settled = v;  // the view apart from the light, which follows the casters
  settled.lightViewProj = drawnView_.lightViewProj;
  const bool other = otherMoved || !(settled == drawnView_);
  // A frame of everything, or a light placed again (which moves every shadow on screen), draws
  // all shapes where they are now; otherwise the held ones stay where they were drawn.
  if (!other && !anywhere && !lightMoved)
    for (size_t i : held) staging_[i] = drawnStaging_[i];
  const bool drawnAgain = other || anywhere || lightMoved || !damage.empty();
  // When nothing is drawn again, every mover was held and put back, so the buffer still matches
  // the staging array.
  if (moved && drawnAgain) uploaded_ = false;
  // In the first two cases the loop may have stopped before reaching a caster that moved, so the
  // map is renewed to be sure. A camera move alone keeps it.
  if (lightMoved || (moved && (other || anywhere || casterMoved))) shadowFresh_ = false;
  if (other) return Change::Other;
  if (!drawnAgain) return Change::None;
  damage_ = anywhere || lightMoved ? PixelArea(PixelBox{0, 0, width, height}) : damage.within(width, height);
  return Change::Ambient;
}

// Paints what prepare() left, so it must follow it. With an area, pixels outside its boxes keep
// what the framebuffer held.
void ScenePass::draw(const std::optional<PixelArea>& area) {
  const View& v = view_;
  // Remembered because the shadow pass binds a framebuffer of its own.
  gl::GLint target = 0;
  gl::getIntegerv(gl::kDrawFramebufferBinding, &target);
  const PixelArea whole(PixelBox{0, 0, v.width, v.height});
  // Each box of the area in turn (or all of the frame): cleared, then drawn.
  auto eachBox = [&](auto&& paint) {
    size_t index = 0;
    for (const PixelBox& b : (area ? *area : whole).boxes()) {
      if (area) {
        gl::enable(gl::kScissorTest);
        gl::scissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
      }
      // The transparent batches turn depth writes off, and a depth clear does nothing while they
      // are off. The scissor confines the clear to the current box.
      gl::depthMask(gl::kTrue);
      gl::clear(gl::kColorBufferBit | gl::kDepthBufferBit);
      paint(index++);
    }
    gl::disable(gl::kScissorTest);
  };
  haveDrawn_ = true;
  drawnView_ = v;
  drawnLayout_ = layout_;
  // Held shapes are already back in their drawn state here, so this copy is what the screen will
  // show.
  drawnStaging_ = staging_;
  if (!v.camera) {
    gl::viewport(0, 0, v.width, v.height);
    gl::disable(gl::kScissorTest);
    gl::clearColor(v.background.r, v.background.g, v.background.b, 1.0f);
    eachBox([](size_t) {});
    return;
  }

  // New storage whenever the instances change (the driver need not wait for last frame's draws),
  // filled in the same call: a browser zero-fills a store given no data, so an empty one first
  // would cost a pass more.
  if (!uploaded_ && !staging_.empty()) {
    gl::bindBuffer(gl::kArrayBuffer, instanceBuffer_);
    gl::bufferData(gl::kArrayBuffer, static_cast<gl::GLsizeiptr>(staging_.size() * sizeof(ShapeInstance)), staging_.data(),
                   gl::kStreamDraw);
  }
  uploaded_ = true;
  // The shadow map outlives a frame: drawn again only when a caster or the light moved.
  if (v.shadows && !shadowFresh_) {
    drawShadowMap();
    shadowFresh_ = true;
  }

  gl::bindFramebuffer(gl::kFramebuffer, static_cast<gl::GLuint>(target));
  gl::viewport(0, 0, v.width, v.height);
  gl::disable(gl::kScissorTest);
  gl::clearColor(v.background.r, v.background.g, v.background.b, 1.0f);
  gl::depthFunc(gl::kLequal);
  gl::frontFace(v.mirrored ? gl::kCw : gl::kCcw);
  gl::cullFace(gl::kBack);

  lit_->use();
  lit_->set("uViewProj", v.viewProj);
  lit_->set("uLightViewProj", v.lightViewProj);
  lit_->set("uLightDir", lightDirection());
  lit_->set("uShadowOn", v.shadows ? 1.0f : 0.0f);
  lit_->set("uShadowTexel", Vec2(1.0f / static_cast<float>(shadowSize_)));
  lit_->set("uShadow", 0);
  gl::activeTexture(gl::kTexture0);
  gl::bindTexture(gl::kTexture2D, shadowTexture_);

  // Over boxes, each draws only the shapes it meets: the vertices of the rest cost as much as
  // the pixels of a small box on a software renderer.
  if (area) cull(*area);
  // The stride through the culled runs: with 3 batches, slot 1 of box 2 is run 2 * 3 + 1 = 7.
  const size_t batches = opaque_.size() + transparent_.size();
  eachBox([&](size_t box) {
    gl::enable(gl::kDepthTest);
    gl::enable(gl::kCullFace);
    size_t slot = 0;  // batches in the order they were staged
    auto drawBatches = [&](const std::vector<Batch>& list) {
      for (const Batch& b : list) {
        const auto [offset, count] = area ? culledRuns_[box * batches + slot] : std::pair(offsets_[slot], static_cast<int>(b.instances.size()));
        if (count > 0) {
          b.mesh->drawInstanced(area ? culledBuffer_ : instanceBuffer_, offset, count);
          ++stats_.drawCalls;
        }
        // Advances for batches with nothing to draw too, or the later ones would take the wrong
        // offsets.
        ++slot;
      }
    };
    gl::disable(gl::kBlend);
    drawBatches(opaque_);
    gl::enable(gl::kBlend);
    // The separate alpha factors keep an opaque target opaque: 0.4 over 1 gives 0.4 + 1 * 0.6 = 1.
    gl::blendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
    // Transparent shapes are tested against the opaque depths but write none, so they do not cut
    // each other out. They blend in the order they were collected, without sorting.
    gl::depthMask(gl::kFalse);
    drawBatches(transparent_);
    gl::depthMask(gl::kTrue);
  });
  gl::disable(gl::kCullFace);
  gl::disable(gl::kDepthTest);
  gl::bindTexture(gl::kTexture2D, 0);
}

}  // namespace engine::render
