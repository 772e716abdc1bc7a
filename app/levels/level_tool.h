#pragma once
// The level designer's tool, `vexlot-levels`, as a function the executable and the tests call:
//   validate FILE...                      format and geometry; one error line per bad file
//   solve FILE...                         tap order, minimum and spare moves, difficulty; plays it
//   generate --seed N --cars N --difficulty D [--out FILE]
//   render FILE --out PNG                 a top-down picture with paths and exits
//   funnel --data-dir DIR | --clickhouse URL [--png FILE]
//                                         per level: starts, completions, failures (funnel.h)
// Exit status: 0 when every file passes, 1 when one does not, 2 for a bad command line. It never
// throws.
#include <iosfwd>

namespace levels {

int runLevelTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace levels
