/*
 * mkdtemp writes a unique name over the X's in tmpl; removal reports errors through ec, not by
 * throwing from the destructor.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace testutil {

TempDir::TempDir() {
  char tmpl[] = "/tmp/vexlot-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
  path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace testutil
