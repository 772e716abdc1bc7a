#pragma once
// The generator's parking lot: rows of bays (cars standing north-south, side by side) and aisles
// (the roads between them, where cars may also park crosswise), centred on the board, with a
// gate at the board's north and south edges and at both ends of every aisle, on the board's east
// and west edges. Every place a car can stand
// and every way it can drive out from there is one option. Bay cars drive straight out through
// the north or south gate, or (with turns) up or down their column into an aisle and along it,
// out through its side gate or into another column and up or down that one. Aisle cars drive
// along their aisle out through its side gate, or (with turns) into a column and up or down it.
// Roads shared by several cars' runs are the aisles and columns.
#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/level_file.h"

namespace levels {

enum class RowKind { Bays, Aisle };

struct LotLayout {
  /// North to south; "B" a row of bays, "A" an aisle.
  std::vector<RowKind> rows;
  /// Bays per row (columns), 1.5 apart.
  int columns = 8;
  bool northExit = true;
  bool southExit = true;
  /// Gates at both ends of every aisle.
  bool sideExits = true;
  /// Bay cars may turn into an aisle and follow it to a side gate.
  bool turns = true;

  /// Reads a row pattern such as "BBABBAB". False for other letters, no rows, or more rows than
  /// the board holds.
  bool setRows(const std::string& pattern);
  std::string rowPattern() const;
};

inline constexpr float kColumnPitch = 1.5f;
inline constexpr float kRowPitch = 2.7f;
/// Rows and columns that fit on the board.
inline constexpr int kMaxRows = 7;
inline constexpr int kMaxColumns = 8;

/// One place a car can stand, and one way out from it.
struct CarOption {
  int slot = 0;         ///< index into LotGrid::slots; options of one slot exclude each other
  float heading = 0;    ///< 0 north, 90 east, 180 south, 270 west
  std::vector<engine::Vec2> path;
  bool turns = false;   ///< drives into an aisle and along it
};

struct LotSlot {
  std::string name;     ///< e.g. "B4" (row B, column 4) or "Dx2" (aisle D, crosswise place 2)
  engine::Vec2 centre{0, 0};
  int row = 0;
  int column = 0;       ///< bay column, or crosswise place in an aisle
  bool crosswise = false;
};

struct LotGrid {
  LotLayout layout;
  std::vector<LotSlot> slots;
  std::vector<CarOption> options;
  std::vector<LevelExit> exits;
  /// Neighbouring slots (sharing a side or a corner), for colouring.
  std::vector<std::vector<int>> neighbours;
};

/// The slots, options and gates of a layout. Layouts that do not fit the board (too many rows or
/// columns) are clamped to it.
LotGrid buildLotGrid(LotLayout layout);

}  // namespace levels
