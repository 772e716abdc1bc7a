// Opens one scene file in the window, or renders it to a PNG: a tool for looking at scenes
// before the game's own start-up reaches them.
//   vexlot_render_shot scenes/render_demo.json --screenshot out.png --at 1.5
#include <CLI/CLI.hpp>

#include "app/lib/startup.h"
#include "engine/render/game_loop.h"
#include "engine/scene_loader.h"

int main(int argc, char** argv) {
  CLI::App cli{"Render a Vexlot scene file in a window or to a PNG"};
  std::string scene;
  engine::render::WindowOptions w;
  cli.add_option("scene", scene, "Scene file relative to the assets")->required();
  cli.add_option("--screenshot", w.screenshotPath, "Write the frame at --at seconds to this PNG and exit");
  cli.add_option("--at", w.screenshotAt, "Seconds of simulated time for --screenshot")->check(CLI::NonNegativeNumber);
  cli.add_option("--replay", w.replayPath, "Replay file of timed taps and clicks");
  cli.add_option("--width", w.width, "Window width")->check(CLI::PositiveNumber);
  cli.add_option("--height", w.height, "Window height")->check(CLI::PositiveNumber);
  cli.add_option("--quit-at", w.quitAt, "Close after this many seconds of simulated time");
  cli.add_flag("--fullscreen", w.fullscreen, "Fill the screen");
  CLI11_PARSE(cli, argc, argv);

  app::registerAllTypes();
  engine::Runtime rt(app::gameRuntimeOptions());
  rt.setScreenSize({static_cast<float>(w.width), static_cast<float>(w.height)});
  try {
    rt.loadSceneFileNow(scene);
  } catch (const engine::SceneError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return engine::render::runWindowed(rt, w);
}
