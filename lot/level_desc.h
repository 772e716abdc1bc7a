#pragma once
// A puzzle level as data: its cars (spot, heading, size, colour, path out), its exit gates, its
// coins and its move budget, with the fixed measures of what the level builder makes of them.
// Read and checked from level files by gameplay/level_file.h; the lot model reasons on it.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/math.h"

struct LevelCar {
  std::string id;
  engine::Vec2 spot{0, 0};
  float heading = 0;
  engine::Vec2 size{1.1f, 2.2f};  ///< width, length
  engine::Color color{1, 1, 1, 1};
  std::vector<engine::Vec2> path;  ///< waypoints after the spot
};

struct LevelExit {
  std::string id;
  engine::Vec2 at{0, 0};
  engine::Vec2 size{1, 1};  ///< across the heading, along it
  float heading = 0;
};

struct LevelCoin {
  engine::Vec2 at{0, 0};
};

struct LevelDesc {
  int moves = 0;
  std::vector<LevelCar> cars;
  std::vector<LevelExit> exits;
  std::vector<LevelCoin> coins;
};

/// Fixed measures of what the builder makes.
struct LevelMeasures {
  static constexpr float kCarHeight = 0.8f;
  /// Height of a car's object (the centre of its box) and of its waypoints above the ground.
  static constexpr float kRideHeight = kCarHeight / 2;
  static constexpr float kGateHeight = 1.2f;
  /// Cars' driving speed (CarController.speed) in levels made from files: a car crosses the
  /// board in well under a second.
  static constexpr float kDriveSpeed = 24;
  /// Cars' turning rate (CarController.rotationSpeed) in levels made from files: a corner takes
  /// about as much road as the car's own length, so the nose swings round briskly.
  static constexpr float kTurnRate = 40;
  static constexpr float kMinLeg = 0.25f;
  /// Room kept between cars, and between a car and a gate, at their spots.
  static constexpr float kSpotGap = 0.1f;
  /// What one portrait lot can hold (the shipped levels have up to 30 cars and a handful of
  /// coins). A level past these is refused: the spot check compares every pair of cars, and each
  /// coin costs every frame.
  static constexpr size_t kMaxCars = 120;
  static constexpr size_t kMaxCoins = 200;
  /// The largest move budget a level may give.
  static constexpr int kMaxMoves = 9999;
};

/// The car controller's rules that the cars' runs depend on; the controller and the lot model's
/// sweeps both use these.
struct CarRules {
  /// A waypoint counts as reached once the car is closer to it than this.
  static constexpr float kArriveDistance = 0.1f;
  /// Seconds (scaled) from a car's exit being counted to the car being switched off.
  static constexpr double kExitDelay = 0.3;
  /// Default turning rate: the per-frame slerp factor is this times the frame time.
  static constexpr float kRotationSpeed = 10;
};
