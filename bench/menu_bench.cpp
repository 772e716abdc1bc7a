// Loading the menu scene (build index 1): the scene file, the level list generated from the
// level files (each read and checked), linking, and the creation and first activation of every
// object. Target: at most 30 ms per load.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/lib/startup.h"
#include "engine/harness.h"
#include "engine/registry.h"
#include "gameplay/level_file.h"
#include "gameplay/register.h"
#include "ui/menu_register.h"
#include "ui/register.h"

namespace {

namespace fs = std::filesystem;

void registerTypes() {
  static bool done = [] {
    app::registerAllTypes();
    auto& r = engine::TypeRegistry::instance();
    registerGameplay(r);
    registerUiScreens(r);
    registerMenuScreens(r);
    return true;
  }();
  (void)done;
}

// The game's scenes and prefabs over `levels` copies of the first shipped level.
struct LevelFolder {
  fs::path dir;
  explicit LevelFolder(int levels) {
    std::string tmpl = (fs::temp_directory_path() / "vexlot-menu-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    dir = tmpl;
    fs::path real = VEXLOT_ASSET_DIR;
    fs::create_directory_symlink(real / "scenes", dir / "scenes");
    fs::create_directory_symlink(real / "prefabs", dir / "prefabs");
    fs::create_directory(dir / "levels");
    for (int i = 0; i < levels; ++i) fs::copy_file(real / levelFileName(0), dir / levelFileName(i));
  }
  ~LevelFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void loadMenu(benchmark::State& state, const std::string& assetDir) {
  registerTypes();
  engine::RuntimeOptions options = app::gameRuntimeOptions();
  options.assetDir = assetDir;
  engine::Harness h(options);
  for (auto _ : state) h.loadScene(1);
  state.SetLabel("target <= 30 ms");
}

/// With the level files the game ships today.
void BM_LoadMenuShippedLevels(benchmark::State& state) { loadMenu(state, VEXLOT_ASSET_DIR); }

/// With 40 levels, the count the finished game ships.
void BM_LoadMenuFortyLevels(benchmark::State& state) {
  LevelFolder folder(40);
  loadMenu(state, folder.dir.string());
}

}  // namespace

BENCHMARK(BM_LoadMenuShippedLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMenuFortyLevels)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
