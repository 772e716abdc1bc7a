/*
 * Puts a frame together from the 3D scene pass and one batch of 2D quads laid over it. prepare()
 * gathers both and merges their differences from the last drawn frame into one FrameChange; draw()
 * then paints the scene and the batch above it, using the size and contents prepare() left, so
 * prepare() has to run first. The UI, the runtime's overlay layer and the registered callbacks
 * record into the same batch in that order, the overlays through an adapter that scales screen
 * pixels to target pixels.
 */
#include "engine/render/renderer.h"

#include "engine/render/font_atlas.h"
#include "engine/render/painter2d.h"
#include "engine/render/scene_pass.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_pass.h"

namespace engine::render {

/// OverlayPainter over the 2D painter, mapping runtime screen pixels onto the target.
class Renderer::Overlay final : public OverlayPainter {
 public:
  // One factor, taken from the widths, serves both axes: a screen 800 wide on a target 1600 wide
  // gives 2. A screen of zero width falls back to 1 instead of dividing by zero.
  Overlay(Painter2D& p, FontAtlas& f, SpriteAtlas& s, Vec2 screen, Vec2 target)
      : painter_(p), fonts_(f), sprites_(s), screen_(screen), scale_(screen.x > 0 ? target.x / screen.x : 1.0f) {}
  Vec2 screenSize() const override { return screen_; }
  void rect(const Rect& r, Color color, float cornerRadius) override { painter_.rect(map(r), color, cornerRadius * scale_); }
  void text(const Rect& r, const std::string& markup, float size, Color color, TextAlignment alignment, bool bold) override {
    TextLayoutOptions o;
    o.style = bold ? FontStyle::Bold : FontStyle::Regular;
    o.horizontal = alignment.horizontal;
    o.vertical = alignment.vertical;
    o.scale = scale_;
    // The size is rounded to a whole number (13.5 becomes 14) before scaling; the scale travels
    // separately in the options.
    drawText(painter_, fonts_, parseTextMarkup(markup, static_cast<int>(size + 0.5f)), map(r), o, color);
  }
  void sprite(const Rect& r, const std::string& name, Color tint) override {
    // A name the atlas does not find draws nothing.
    if (auto uv = sprites_.find(name)) painter_.sprite(map(r), *uv, tint);
  }

 private:
  Rect map(const Rect& r) const { return {r.x * scale_, r.y * scale_, r.width * scale_, r.height * scale_}; }
  Painter2D& painter_;
  FontAtlas& fonts_;
  SpriteAtlas& sprites_;
  Vec2 screen_;
  float scale_;
};

void Renderer::prepareAhead() {
  FontAtlas::prepareAhead();
  SpriteAtlas::prepareAhead();
}

Renderer::Renderer(ShadowQuality shadows)
    : scene_(std::make_unique<ScenePass>(shadows)),
      painter_(std::make_unique<Painter2D>()),
      fonts_(std::make_unique<FontAtlas>()),
      sprites_(std::make_unique<SpriteAtlas>()) {}

Renderer::~Renderer() = default;

int Renderer::addOverlay(OverlayFn fn) {
  // Ids start at 1, and removing an overlay does not free its id for reuse.
  overlays_.emplace_back(++lastOverlay_, std::move(fn));
  return lastOverlay_;
}

void Renderer::removeOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& e) { return e.first == id; });
}

void Renderer::render(Runtime& rt, int width, int height) {
  prepare(rt, width, height);
  draw();
}

FrameChange Renderer::prepare(Runtime& rt, int width, int height) {
  width_ = width;
  height_ = height;
  const ScenePass::Change scene = scene_->prepare(rt, width, height);
  fonts_->settle(&rt.console());

  painter_->begin(width, height, fonts_->texture(), sprites_->texture());
  paintUi(rt, *painter_, *fonts_, *sprites_);
  OverlayLayer* layer = rt.findSystem<OverlayLayer>();
  if (layer || !overlays_.empty()) {
    Overlay overlay(*painter_, *fonts_, *sprites_, rt.screenSize(), Vec2(static_cast<float>(width), static_cast<float>(height)));
    if (layer) layer->paint(overlay);
    // Iterating over a copy lets a callback add or remove overlays; such a change takes effect at
    // the next prepare().
    auto list = overlays_;
    for (auto& [id, fn] : list) fn(overlay);
  }
  painter_->end();
  FrameChange change = painter_->change();
  // The scene lies under everything: when it moved, all of the frame is drawn again; when only
  // ambient shapes did, where they were and are, and where their shadows fall.
  if (scene == ScenePass::Change::Other) change.whole = true;
  if (scene == ScenePass::Change::Ambient)
    for (const PixelBox& b : scene_->damage().boxes())
      if (!painter_->hides(b)) change.ambient.add(b);
  return change;
}

void Renderer::draw(const std::optional<PixelArea>& area) {
  stats_ = {};
  // Most of the frame: one draw of all of it costs less than the scissored ones.
  std::optional<PixelArea> boxes = area;
  // At 1000 x 500, an area of more than 300,000 pixels is dropped. Both passes below get the same
  // result, so they cover the same pixels.
  if (boxes && static_cast<double>(boxes->pixels()) > kWholeShare * width_ * height_) boxes.reset();
  scene_->draw(boxes);
  stats_.shapes = scene_->stats().instances;
  stats_.particles = scene_->stats().particles;
  stats_.drawCalls = scene_->stats().drawCalls;

  gl::viewport(0, 0, width_, height_);
  painter_->draw(boxes);
  stats_.drawCalls += painter_->drawCalls();
  stats_.quads2d = painter_->quads();
}

}  // namespace engine::render
