#pragma once
// What the level tool tests share: a temporary folder for level files, the tool run as a
// function with its output captured, and a harness for playing levels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/harness.h"

namespace levelstest {

struct ToolRun {
  int status = 0;
  std::string out;
  std::string err;
};

class LevelWorkbench : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Writes a file into the temporary folder and returns its path.
  std::string writeFile(const std::string& name, const std::string& text);
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  /// Runs vexlot-levels with these arguments (without the program name).
  static ToolRun tool(const std::vector<std::string>& args);
  /// Absolute path of a shipped level file by index.
  static std::string shipped(int index);

  engine::Harness& harness();

 private:
  std::string dir_;
  std::unique_ptr<engine::Harness> harness_;
};

/// Lines of text that contain `part`.
size_t countLines(const std::string& text, const std::string& part);

}  // namespace levelstest
