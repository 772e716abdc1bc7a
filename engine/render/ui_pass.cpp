/*
 * Walks the UI's draw list in order and hands each graphic to the painter as a sprite, a rounded
 * rectangle or laid-out text. Ambient light and clip are painter state, set anew for each item and
 * reset after the loop, so what is painted later does not inherit the last item's.
 */
#include "engine/render/ui_pass.h"

#include "engine/render/font_atlas.h"
#include "engine/render/painter2d.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/text_layout.h"
#include "engine/ui/ui.h"

namespace engine::render {

void paintUi(Runtime& rt, Painter2D& painter, FontAtlas& fonts, const SpriteAtlas& sprites) {
  UiSystem* ui = rt.findSystem<UiSystem>();
  if (!ui) return;
  for (const UiDrawItem& item : ui->drawList()) {
    if (!item.graphic || !item.canvas) continue;
    const float scale = item.canvas->scale();
    Rect screen = item.canvas->rectToScreen(item.rect);
    painter.setAmbient(item.graphic->object().inAmbient());
    painter.setClip(item.clip ? std::optional<Rect>(item.canvas->rectToScreen(*item.clip)) : std::nullopt);
    Color color = item.graphic->color;
    // Scales the colour channels alone and keeps alpha: a channel of 1 becomes 0.78, and a
    // half-transparent graphic stays half transparent.
    if (Button* b = item.graphic->object().getInParents<Button>(); b && b->pressed())
      color = Color(Vec3(color) * kPressedShade, color.a);

    if (auto* image = dynamic_cast<Image*>(item.graphic)) {
      float radius = image->cornerRadius * scale;
      if (!image->sprite.empty()) {
        // A name the atlas does not know falls through to the plain rectangle below, so the image
        // still shows in its colour.
        if (auto uv = sprites.find(image->sprite)) {
          painter.sprite(screen, *uv, color, radius);
          continue;
        }
      }
      painter.rect(screen, color, radius);
    } else if (auto* text = dynamic_cast<Text*>(item.graphic)) {
      TextLayoutOptions options;
      options.style = text->bold ? FontStyle::Bold : FontStyle::Regular;
      options.horizontal = text->alignment.horizontal;
      options.vertical = text->alignment.vertical;
      options.scale = scale;
      drawText(painter, fonts, text->runs(), screen, options, color);
    }
  }
  painter.setClip(std::nullopt);
  painter.setAmbient(false);
}

}  // namespace engine::render
