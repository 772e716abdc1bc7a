/*
 * Gives each test its own temporary folder, runs the level tool in-process with its output caught
 * in strings, and builds a harness on first use. SetUp has to run before path or writeFile, since
 * both build on the folder it makes. A fixture that overrides SetUp therefore calls this one
 * first.
 */
#include "level_workbench.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/levels/level_play.h"
#include "app/levels/level_tool.h"
#include "app/lib/startup.h"
#include "gameplay/level_file.h"

namespace levelstest {

void LevelWorkbench::SetUp() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vexlot-levels-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
}

void LevelWorkbench::TearDown() {
  harness_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string LevelWorkbench::writeFile(const std::string& name, const std::string& text) {
  std::ofstream(path(name), std::ios::binary) << text;
  return path(name);
}

ToolRun LevelWorkbench::tool(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"vexlot-levels"};
  // The pointers borrow from args, which outlives the call below.
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  ToolRun r;
  r.status = levels::runLevelTool(static_cast<int>(argv.size()), argv.data(), out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

std::string LevelWorkbench::shipped(int index) { return app::gameRuntimeOptions().assetDir + "/" + levelFileName(index); }

engine::Harness& LevelWorkbench::harness() {
  if (!harness_) harness_ = std::make_unique<engine::Harness>(app::gameRuntimeOptions());
  app::registerAllTypes();
  return *harness_;
}

size_t countLines(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  size_t n = 0;
  // An empty part is found in every line, so passing "" counts all lines.
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace levelstest
