#pragma once
// A fresh folder under /tmp for one test, removed with it.
#include <string>

namespace testutil {

struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

}  // namespace testutil
