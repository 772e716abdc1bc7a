// Level props: the coin flashes its effect when a car has passed over it; the Disabler switches
// its object off a set time after each activation.
#include "engine/physics/physics.h"
#include "engine/registry.h"
#include "gameplay/disabler.h"
#include "lot_fixture.h"

namespace gameplaytest {
namespace {

using Props = Lot;

TEST_F(Props, CoinFlashesForEightTenthsAfterACarPassedAndIgnoresOtherBodies) {
  load(1);
  engine::Object& effect = h->runtime().find(levelPath_ + "/Lot/Coins/0")->child(0);

  // A moving body that is not a car passes over the coin.
  engine::Object& cart = h->runtime().currentScene()->create("Cart");
  cart.transform().setPosition(h->runtime().find(levelPath_ + "/Lot/Coins/0")->transform().position());
  cart.add<engine::Body>();
  cart.add<engine::BoxCollider>();
  h->stepFrames(2);
  cart.transform().setPosition({0, 0.4f, -30});
  h->stepFrames(2);
  EXPECT_FALSE(effect.activeSelf());

  tapCar("a");
  ASSERT_TRUE(h->runUntil([&] { return effect.activeSelf(); }, 4));
  const double shownAt = h->runtime().time().time;
  ASSERT_TRUE(h->runUntil([&] { return !effect.activeSelf(); }, 2));
  EXPECT_NEAR(h->runtime().time().time - shownAt, 0.8, 1.5 / 60);
  EXPECT_EQ(errorLines(), 0u);
}

class DisablerTest : public ::testing::TestWithParam<float> {};

TEST_P(DisablerTest, SwitchesItsObjectOffAfterEachActivationWithAFullWait) {
  engine::Harness h;
  registerDisabler(engine::TypeRegistry::instance());
  engine::Object& panel = h.runtime().newScene().create("Panel");
  panel.setActive(false);
  panel.add<Disabler>().timeToClose = GetParam();
  const double close = std::max<double>(GetParam(), engine::Runtime::kFixedDelta);

  panel.setActive(true);
  h.advance(close);
  EXPECT_FALSE(panel.activeSelf()) << "closed after " << close << " s";

  panel.setActive(true);
  h.advance(close / 2);
  panel.setActive(false);  // closed early: that wait ends with it
  panel.setActive(true);
  h.advance(close * 0.75);
  EXPECT_EQ(panel.activeSelf(), GetParam() > 0) << "a new full wait after the reopening";
  h.advance(close * 0.5);
  EXPECT_FALSE(panel.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(TimeToClose, DisablerTest, ::testing::Values(0.0f, 0.5f));

}  // namespace
}  // namespace gameplaytest
