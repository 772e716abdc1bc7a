#pragma once
// Draws the sandbox ad network's ads in the window, where its layout puts them: banners and
// medium rectangles at their anchors, and the full-screen ad on screen with its close button,
// countdown and, for a rewarded video closed early, the confirm box. Every ad carries a visible
// test-ad label. Taps are the network's own (it holds the focus while a full-screen ad shows).
#include <memory>

#include "engine/runtime.h"
#include "sdk/ads/sandbox/sandbox_ad_network.h"

namespace app {

/// Adds the overlay to rt's overlay layer (drawn by the window's renderer after the UI).
void addAdOverlay(engine::Runtime& rt, std::weak_ptr<sdk::ads::sandbox::SandboxAdNetwork> network);

}  // namespace app
