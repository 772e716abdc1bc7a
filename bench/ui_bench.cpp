// UI model costs: building the draw list / hit testing a full menu screen, and markup parsing.
#include <benchmark/benchmark.h>

#include "engine/harness.h"
#include "engine/registry.h"
#include "engine/ui/ui.h"

namespace {

using engine::Object;
using engine::RectTransform;

// A level-select screen: a canvas with a background, a scroll list of `rows` rows of 4 buttons
// (image + label each), and a top bar; about 10 objects per row.
struct MenuScreen {
  engine::Harness h;
  explicit MenuScreen(int rows) {
    // Comes before the scene is built, so the UI types are in the registry by the time their
    // components are used.
    engine::registerUiTypes(engine::TypeRegistry::instance());
    engine::Scene& scene = h.runtime().newScene();
    Object& canvas = scene.create("Canvas");
    canvas.add<engine::Canvas>();
    canvas.add<engine::Image>();
    Object& list = scene.create("List", &canvas);
    list.add<RectTransform>().setStretch(100);
    list.add<engine::Image>();
    Object& content = scene.create("Content", &list);
    RectTransform& contentRect = content.add<RectTransform>();
    // Content hangs from the top edge of the list over its full width and grows downwards: 10 rows
    // make it 2500 high. The rows use the same anchors and pivot, so row r starts exactly 250 * r
    // below the top.
    contentRect.anchorMin = {0, 1};
    contentRect.anchorMax = {1, 1};
    contentRect.pivot = {0.5f, 1};
    contentRect.sizeDelta = {0, rows * 250.0f};
    for (int r = 0; r < rows; ++r) {
      Object& row = scene.create("Row", &content);
      RectTransform& rowRect = row.add<RectTransform>();
      rowRect.anchorMin = {0, 1};
      rowRect.anchorMax = {1, 1};
      rowRect.pivot = {0.5f, 1};
      rowRect.anchoredPosition = {0, -250.0f * r};
      rowRect.sizeDelta = {0, 250};
      for (int c = 0; c < 4; ++c) {
        Object& button = scene.create("Level", &row);
        // The anchors 0.125, 0.375, 0.625 and 0.875 are the middles of four equal columns.
        button.add<RectTransform>().setFixed({0.125f + 0.25f * c, 0.5f}, {200, 200});
        button.add<engine::Image>();
        button.add<engine::Button>();
        Object& label = scene.create("Label", &button);
        label.add<RectTransform>().setStretch();
        // Numbers run on across the rows from 1: row 2, column 1 shows 2 * 4 + 1 + 1 = 10.
        label.add<engine::Text>().setText(std::to_string(r * 4 + c + 1));
      }
    }
    auto& view = list.add<engine::ScrollView>();
    // The view keeps a pointer to the content's rect, so that object has to stay alive as long as
    // the view uses it.
    view.content = &contentRect;
    Object& bar = scene.create("TopBar", &canvas);
    bar.add<RectTransform>().setFixed({0.5f, 1}, {1080, 160}, {0, -80});
    bar.add<engine::Image>();
    bar.add<engine::Text>().setText("<size=60>1500</size> $");
  }
};

// Asks for the whole draw list on each pass. Consuming its size keeps the compiler from dropping
// the call.
void BM_DrawList(benchmark::State& state) {
  MenuScreen menu(static_cast<int>(state.range(0)));
  auto& ui = menu.h.runtime().system<engine::UiSystem>();
  for (auto _ : state) benchmark::DoNotOptimize(ui.drawList().size());
  // Counts one item per draw list entry, so the reported rate can be compared between the 10 and
  // 50 row screens.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ui.drawList().size()));
}
BENCHMARK(BM_DrawList)->Arg(10)->Arg(50);

// Goes through the harness, so the figure covers everything a tap sets off there and not the hit
// test alone.
void BM_TapOnMenu(benchmark::State& state) {
  MenuScreen menu(static_cast<int>(state.range(0)));
  for (auto _ : state) menu.h.tap({270, 700});
}
BENCHMARK(BM_TapOnMenu)->Arg(10)->Arg(50);

// The sample mixes plain text, two size changes and a bold run, so opening and closing tags are
// both parsed.
void BM_ParseMarkup(benchmark::State& state) {
  const std::string text = "Reward <size=80>x3</size>: <size=60>1500</size> $ <b>bonus</b>";
  for (auto _ : state) benchmark::DoNotOptimize(engine::parseTextMarkup(text, 36));
}
BENCHMARK(BM_ParseMarkup);

}  // namespace

BENCHMARK_MAIN();
