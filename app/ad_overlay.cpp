/*
 * Paints the sandbox network's current ads from its state on each overlay pass and keeps no state
 * of its own. The painter draws visible banners first and the full-screen ad after them, so that
 * it covers them. Positions come from AdLayout, and the remaining sizes are multiplied by its
 * scale k to follow the screen. A page spot gives scripts the close button's centre from the same
 * layout. Both callbacks hold the network weakly and do nothing once it is gone.
 */
#include "app/ad_overlay.h"

#include <string>

#include "engine/render/frame_driver.h"
#include "engine/render/overlay.h"

namespace app {

namespace {

namespace sb = sdk::ads::sandbox;
using engine::Color;
using engine::Rect;
using engine::render::OverlayPainter;

const Color kWhite(1, 1, 1, 1);
const Color kInk(0.1f, 0.1f, 0.14f, 1);
const Color kLabel(1.0f, 0.78f, 0.2f, 1);

// The corner tag every sandbox ad carries.
void testAdLabel(OverlayPainter& p, const Rect& ad, float k) {
  // Placed from the ad's left edge and yMax. With k = 2 and ad.x = 10 the tag starts at x = 18, is
  // 116 wide and 28 high, and ends 8 short of yMax.
  const Rect tag{ad.x + 4 * k, ad.yMax() - 18 * k, 58 * k, 14 * k};
  p.rect(tag, kLabel, 3 * k);
  p.text(tag, "Test Ad", 10 * k, kInk, {}, true);
}

void drawBanner(OverlayPainter& p, const sb::BannerState& b, engine::Vec2 screen) {
  const float k = sb::AdLayout::scale(screen);
  const Rect r = sb::AdLayout::banner(b, screen);
  // The size alone decides whether this is a medium rectangle; colour, title and font size follow
  // from it.
  const bool medium = b.size == sdk::ads::AdSize::mediumRectangle();
  p.rect(r, medium ? Color(0.16f, 0.32f, 0.62f, 1) : Color(0.2f, 0.2f, 0.26f, 1), 2 * k);
  // kFullWidth is a marker and not a measured width, so it is written out in words.
  const std::string size = b.size.width == sdk::ads::AdSize::kFullWidth ? "full width x " + std::to_string(b.size.height)
                                                                         : std::to_string(b.size.width) + " x " + std::to_string(b.size.height);
  // The size tag gets a whole number, cut off and not rounded: k = 1.5 gives 13.5, written as 13.
  p.text(Rect{r.x, r.y, r.width, r.height}, std::string(medium ? "Sandbox medium rectangle" : "Sandbox banner") + "\n<size=" +
                                                std::to_string(static_cast<int>(9 * k)) + ">" + size + "  " + b.unitId + "</size>",
         (medium ? 18 : 13) * k, kWhite);
  testAdLabel(p, r, k);
}

const char* title(sb::Format f) {
  switch (f) {
    case sb::Format::Interstitial: return "Sandbox interstitial";
    case sb::Format::Rewarded: return "Sandbox rewarded video";
    case sb::Format::AppOpen: return "Sandbox app-open ad";
    default: return "Sandbox ad";
  }
}

Color backdrop(sb::Format f) {
  switch (f) {
    case sb::Format::Rewarded: return {0.36f, 0.16f, 0.5f, 1};
    case sb::Format::AppOpen: return {0.1f, 0.42f, 0.36f, 1};
    default: return {0.12f, 0.2f, 0.42f, 1};
  }
}

void drawFullScreen(OverlayPainter& p, const sb::ShowingAd& ad, engine::Vec2 screen) {
  const float k = sb::AdLayout::scale(screen);
  const Rect all{0, 0, screen.x, screen.y};
  p.rect(all, backdrop(ad.format));
  // Covers the middle of the screen: at a height of 1000 it runs from y = 350 to 650.
  const Rect body{24 * k, screen.y * 0.35f, screen.x - 48 * k, screen.y * 0.3f};
  p.rect(body, Color(1, 1, 1, 0.12f), 12 * k);
  p.text(body, std::string(title(ad.format)) + "\n<size=" + std::to_string(static_cast<int>(12 * k)) + ">" + ad.unitId +
                   "\nA tap here reports a click and opens nothing</size>",
         24 * k, kWhite);
  // Passes a made-up ad area instead of the whole screen, which moves the tag inward: it starts at
  // x = 12k and ends 16k short of the screen's yMax.
  testAdLabel(p, Rect{8 * k, 0, 100 * k, screen.y - 12 * k}, k);

  // The countdown: to the reward, or to the close button.
  const Rect status{24 * k, 90 * k, screen.x - 48 * k, 40 * k};
  // Stays empty for an ad without a reward once it can be closed, and then no status is drawn.
  std::string line;
  if (ad.format == sb::Format::Rewarded)
    line = ad.rewardEarned ? "Reward earned" : "Reward in " + std::to_string(ad.secondsLeft()) + " s";
  else if (!ad.closeAvailable())
    line = "You can close this ad in " + std::to_string(ad.secondsLeft()) + " s";
  if (!line.empty()) p.text(status, line, 18 * k, kWhite);
  if (ad.format == sb::Format::Rewarded) {
    // Share of the video played, capped at 1 so the bar cannot outgrow its track: 6 s of 15 s
    // gives 0.4. A length of 0 counts as finished, which avoids dividing by zero.
    const float done = ad.length > 0 ? static_cast<float>(std::min(1.0, ad.elapsed / ad.length)) : 1;
    const Rect bar{24 * k, 70 * k, screen.x - 48 * k, 8 * k};
    p.rect(bar, Color(1, 1, 1, 0.25f), 4 * k);
    p.rect(Rect{bar.x, bar.y, bar.width * done, bar.height}, kLabel, 4 * k);
  }

  if (ad.closeAvailable()) {
    const Rect close = sb::AdLayout::closeButton(screen);
    p.rect(close, Color(0, 0, 0, 0.55f), close.width / 2);
    p.text(close, "X", 20 * k, kWhite, {}, true);
  }
  // Painted last, so the dimming covers the ad and its close button and leaves the box on top.
  if (ad.confirmingClose) {
    p.rect(all, Color(0, 0, 0, 0.5f));
    const Rect box = sb::AdLayout::confirmBox(screen);
    p.rect(box, kWhite, 10 * k);
    p.text(Rect{box.x + 12 * k, box.y + 70 * k, box.width - 24 * k, box.height - 80 * k},
           "Close the video?\n<size=" + std::to_string(static_cast<int>(13 * k)) + ">You will lose your reward.</size>", 18 * k, kInk);
    const Rect closeBtn = sb::AdLayout::confirmClose(screen), resume = sb::AdLayout::confirmResume(screen);
    p.rect(closeBtn, Color(0.85f, 0.85f, 0.88f, 1), 8 * k);
    p.text(closeBtn, "Close", 16 * k, kInk);
    p.rect(resume, Color(0.36f, 0.16f, 0.5f, 1), 8 * k);
    p.text(resume, "Resume", 16 * k, kWhite, {}, true);
  }
}

}  // namespace

void addAdOverlay(engine::Runtime& rt, std::weak_ptr<sb::SandboxAdNetwork> network) {
  // Captures the weak pointer, so the overlay does not prolong the network's life; each pass locks
  // it just while drawing.
  rt.system<engine::render::OverlayLayer>().add([network](OverlayPainter& p) {
    auto net = network.lock();
    if (!net) return;
    const engine::Vec2 screen = p.screenSize();
    for (const sb::BannerState& b : net->banners())
      if (b.loaded && b.visible) drawBanner(p, b, screen);
    if (const auto& ad = net->showing()) drawFullScreen(p, *ad, screen);
  });
  // The page's scripts (the browser test) can find the full-screen ad's close button.
  engine::render::addPageSpot("ad close", [network](engine::Vec2 screen, engine::Vec2& out) {
    auto net = network.lock();
    // Returning false leaves `out` untouched and means there is no button to find at the moment.
    if (!net || !net->showing() || !net->showing()->closeAvailable()) return false;
    // Computed for the screen size passed in, so the spot follows the drawn button when the window
    // changes.
    out = sb::AdLayout::closeButton(screen).center();
    return true;
  });
}

}  // namespace app
