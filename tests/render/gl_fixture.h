#pragma once
// A hidden window with a GL context, a renderer and an offscreen frame for render tests.
// Tests using it skip when this machine cannot make an OpenGL 3.3 core context.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/frame_target.h"
#include "engine/render/image_file.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"
#include "engine/runtime.h"

namespace render_test {

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::render::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    try {
      window_ = std::make_unique<engine::render::Window>(o);
      renderer_ = std::make_unique<engine::render::Renderer>();
      target_ = std::make_unique<engine::render::FrameTarget>(4);
    } catch (const engine::render::RenderError& e) {
      GTEST_SKIP() << "no OpenGL 3.3 context: " << e.what();
    }
  }
  void TearDown() override {
    target_.reset();
    renderer_.reset();
    window_.reset();
  }

  /// Draws rt at its screen size and reads the frame back.
  engine::render::FrameImage draw(engine::Runtime& rt) {
    int w = static_cast<int>(rt.screenSize().x), h = static_cast<int>(rt.screenSize().y);
    target_->bind(w, h);
    renderer_->render(rt, w, h);
    target_->resolve();
    return {w, h, target_->readPixels()};
  }

  std::unique_ptr<engine::render::Window> window_;
  std::unique_ptr<engine::render::Renderer> renderer_;
  std::unique_ptr<engine::render::FrameTarget> target_;
};

/// Largest channel difference between two colours (alpha ignored).
inline float colourDistance(engine::Color a, engine::Color b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace render_test
