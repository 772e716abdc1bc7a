/*
 * Assembles a level's JSON by appending strings, which fixes the key order and line layout.
 * Strings pass through the JSON library for escaping, while floats and points go through the local
 * rounding helpers. The file writer saves that same text and reports stream errors as false.
 */
#include "app/levels/level_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace levels {

namespace {

// Fixed two-decimal output always has a point, so stripping zeros stops there: 10 goes "10.00",
// "10.", "10", and 2.7 ends as "2.7".
std::string num(float v) {
  float r = std::round(v * 100.0f) / 100.0f;
  if (r == 0.0f) r = 0.0f;  // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(r));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string point(engine::Vec2 p) { return "[" + num(p.x) + ", " + num(p.y) + "]"; }

std::string quoted(const std::string& s) { return nlohmann::json(s).dump(); }

}  // namespace

std::string levelToText(const LevelDesc& level, const std::string& comment) {
  const LevelCar defaults;
  std::string out = "{\n";
  if (!comment.empty()) out += "  \"comment\": " + quoted(comment) + ",\n";
  out += "  \"moves\": " + std::to_string(level.moves) + ",\n";
  out += "  \"cars\": [\n";
  for (size_t i = 0; i < level.cars.size(); ++i) {
    const LevelCar& c = level.cars[i];
    out += "    {\"id\": " + quoted(c.id) + ", \"spot\": " + point(c.spot) + ", \"heading\": " + num(c.heading);
    // Size is left out when it equals a default-built LevelCar's, so a reader has to fill in that
    // same default.
    if (c.size != defaults.size) out += ", \"size\": " + point(c.size);
    out += ", \"color\": \"" + engine::hexOf(c.color) + "\", \"path\": [";
    for (size_t k = 0; k < c.path.size(); ++k) out += (k ? ", " : "") + point(c.path[k]);
    out += "]}";
    out += i + 1 < level.cars.size() ? ",\n" : "\n";
  }
  out += "  ],\n  \"exits\": [\n";
  for (size_t i = 0; i < level.exits.size(); ++i) {
    const LevelExit& e = level.exits[i];
    out += "    {\"id\": " + quoted(e.id) + ", \"at\": " + point(e.at) + ", \"size\": " + point(e.size) + ", \"heading\": " + num(e.heading) + "}";
    out += i + 1 < level.exits.size() ? ",\n" : "\n";
  }
  out += "  ]";
  // The exits array ends without a comma; the optional coins block brings its own, keeping the
  // JSON valid either way.
  if (!level.coins.empty()) {
    out += ",\n  \"coins\": [";
    for (size_t i = 0; i < level.coins.size(); ++i) out += std::string(i ? ", " : "") + "{\"at\": " + point(level.coins[i].at) + "}";
    out += "]";
  }
  out += "\n}\n";
  return out;
}

bool writeLevelFile(const std::string& path, const LevelDesc& level, const std::string& comment) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f << levelToText(level, comment);
  // Flushing here brings a late write error into the result; the destructor would drop it.
  return static_cast<bool>(f.flush());
}

}  // namespace levels
