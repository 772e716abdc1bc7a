/*
 * Turns JSON text into a SandboxConfig by dispatching on key names: a bounded read yields the
 * text, parseText builds a JSON tree, and Reader::keys hands each member to a handler that checks
 * the value and stores it. The config starts from its defaults and a handler runs only for a key
 * that is present, so a left-out key keeps its default. Every failed check throws
 * SandboxConfigError out of parseSandboxConfig, so a half-filled config never reaches the caller.
 * Modes are a separate step: applyMode overwrites fields of a finished config, so it has to run
 * after loading.
 */
#include "sdk/ads/sandbox/sandbox_config.h"

#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/file_read.h"
#include "engine/scene_loader.h"

namespace sdk::ads::sandbox {

namespace {

using nlohmann::json;

// 1,048,576 bytes; loadSandboxConfig passes it to the file read as the limit.
constexpr size_t kMaxConfigBytes = 1 << 20;

// A place in the file, as a JSON pointer ("/fill/banner").
struct Reader {
  // Prefix of each message, the path when the text came from loadSandboxConfig.
  std::string label;

  // Each rejection made by a Reader check ends here. The root's place is the empty string and is
  // printed as "/", so an array at the top of a.json gives "a.json: at /: expected an object,
  // found array". Being noreturn, it lets the checks go on to use the value without another
  // branch.
  [[noreturn]] void fail(const std::string& place, const std::string& what) const {
    throw SandboxConfigError(label + ": at " + (place.empty() ? "/" : place) + ": " + what);
  }
  const json& object(const json& j, const std::string& place) const {
    if (!j.is_object()) fail(place, std::string("expected an object, found ") + j.type_name());
    return j;
  }
  // Takes whole and fractional JSON numbers alike; both bounds are inclusive.
  double number(const json& j, const std::string& place, double lo, double hi) const {
    if (!j.is_number()) fail(place, std::string("expected a number, found ") + j.type_name());
    double v = j.get<double>();
    // Written as a negated "inside" test so that NaN, which compares false with everything, would
    // be rejected too.
    if (!(v >= lo && v <= hi)) {
      std::ostringstream s;
      s << "expected a number from " << lo << " to " << hi << ", found " << j.dump();
      fail(place, s.str());
    }
    return v;
  }
  int64_t integer(const json& j, const std::string& place, int64_t lo, int64_t hi) const {
    // Goes by how the number is written: 5 passes, while 5.0 is stored as floating point and is
    // rejected.
    if (!j.is_number_integer()) fail(place, std::string("expected an integer, found ") + j.type_name());
    // The parser stores non-negative integers as unsigned 64-bit values. One above the signed
    // maximum would turn negative in the conversion below (9223372036854775808 becomes
    // -9223372036854775808) and could then pass a range with a negative lower bound.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      fail(place, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " + j.dump());
    int64_t v = j.get<int64_t>();
    if (v < lo || v > hi) fail(place, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", found " + j.dump());
    return v;
  }
  std::string text(const json& j, const std::string& place, bool nonEmpty = false) const {
    if (!j.is_string()) fail(place, std::string("expected a string, found ") + j.type_name());
    std::string s = j.get<std::string>();
    if (nonEmpty && s.empty()) fail(place, "expected a non-empty string");
    return s;
  }
  // No conversion takes place: 0, 1 and "true" are all rejected.
  bool boolean(const json& j, const std::string& place) const {
    if (!j.is_boolean()) fail(place, std::string("expected true or false, found ") + j.type_name());
    return j.get<bool>();
  }
  // Calls the handler of each key; an unknown key is an error.
  void keys(const json& j, const std::string& place, const std::map<std::string, std::function<void(const json&, const std::string&)>>& handlers) const {
    object(j, place);
    // The JSON library keeps object members sorted by key, so handlers run in that order and not
    // in the order of the file. A handler must therefore not depend on another key having been
    // handled, and of several errors the one under the first sorted key is reported.
    for (auto it = j.begin(); it != j.end(); ++it) {
      // The root's empty place makes this "/fill", and the nested call then makes "/fill/banner".
      const std::string where = place + "/" + it.key();
      auto h = handlers.find(it.key());
      if (h == handlers.end()) fail(where, "unknown key \"" + it.key() + "\"");
      h->second(it.value(), where);
    }
  }
};

// Drives perFormat, which registers one key per entry. A new Format needs an entry here, a larger
// kFormatCount and a name in formatKey; a slot without an initializer would become Format::Banner,
// the zero value.
constexpr std::array<Format, kFormatCount> kFormats{Format::Banner, Format::MediumRectangle, Format::Interstitial, Format::Rewarded,
                                                    Format::AppOpen};

json parseText(const std::string& text, const std::string& label) {
  // Depth is checked on the raw text, before the parser builds anything from it.
  if (engine::jsonTooDeepAt(text) != std::string::npos)
    throw SandboxConfigError(label + ": invalid JSON: nested deeper than " + std::to_string(engine::kMaxJsonDepth) + " levels");
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    // The parser's own text after its place ("parse error at line 3, column 22: syntax error ...").
    std::string what = e.what();
    // Drops the library's prefix and its own place, which would repeat the one computed above. The
    // exception id in the prefix spells "parse_error" with an underscore, so this search skips it
    // and finds the message proper.
    if (auto pos = what.find("parse error"); pos != std::string::npos) {
      auto colon = what.find(": ", pos);
      what = colon == std::string::npos ? what.substr(pos) : what.substr(colon + 2);
    }
    throw SandboxConfigError(label + ": line " + std::to_string(line) + ", column " + std::to_string(col) + ": invalid JSON: " + what);
  } catch (const json::exception& e) {
    // Reached by errors of another type that carry no byte position, such as a number like 1e999
    // that overflows a double.
    throw SandboxConfigError(label + ": invalid JSON: " + e.what());
  }
}

}  // namespace

// These names double as the keys of "units", "fill" and "paid", so changing one changes the file
// format.
const char* formatKey(Format f) {
  switch (f) {
    case Format::Banner: return "banner";
    case Format::MediumRectangle: return "mediumRectangle";
    case Format::Interstitial: return "interstitial";
    case Format::Rewarded: return "rewarded";
    case Format::AppOpen: return "appOpen";
  }
  // Reached only by a value cast from outside the enum.
  return "?";
}

SandboxConfig parseSandboxConfig(const std::string& text, const std::string& label) {
  const json root = parseText(text, label);
  const Reader r{label};
  SandboxConfig c;
  using Handler = std::function<void(const json&, const std::string&)>;
  // The handlers keep their own copy of `each`: a caller may keep them past the statement.
  auto perFormat = [](auto each) {
    // Builds one handler per format that passes its own Format on to `each`: the value at
    // "/fill/rewarded" arrives as each(Format::Rewarded, value, "/fill/rewarded").
    std::map<std::string, Handler> handlers;
    for (Format f : kFormats) handlers[formatKey(f)] = [each, f](const json& j, const std::string& p) { each(f, j, p); };
    return handlers;
  };
  // The handlers hold references to c and r, which is sound because they all run before this call
  // returns. "comment" is checked to be a string and then dropped.
  r.keys(root, "",
         {
             {"comment", [&](const json& j, const std::string& p) { r.text(j, p); }},
             {"seed", [&](const json& j, const std::string& p) { c.seed = static_cast<uint64_t>(r.integer(j, p, 0, std::numeric_limits<int64_t>::max())); }},
             {"initDelay", [&](const json& j, const std::string& p) { c.initDelay = r.number(j, p, 0, 600); }},
             {"adapters",
              [&](const json& j, const std::string& p) {
                if (!j.is_array()) r.fail(p, std::string("expected an array, found ") + j.type_name());
                c.adapters.clear();
                for (size_t i = 0; i < j.size(); ++i) {
                  const std::string at = p + "/" + std::to_string(i);
                  // A fresh object per element, so keys left out of one adapter take the defaults
                  // and not the values of the adapter before it.
                  AdapterConfig a;
                  bool named = false;
                  r.keys(j[i], at,
                         {{"className", [&](const json& v, const std::string& q) { a.className = r.text(v, q, true); named = true; }},
                          {"ready", [&](const json& v, const std::string& q) { a.ready = r.boolean(v, q); }},
                          {"description", [&](const json& v, const std::string& q) { a.description = r.text(v, q); }},
                          {"latencyMillis", [&](const json& v, const std::string& q) { a.latencyMillis = static_cast<int>(r.integer(v, q, 0, 600000)); }}});
                  // Handlers run only for keys that are present, so a missing className has to be
                  // noticed through the flag. An empty one has already failed in text().
                  if (!named) r.fail(at, "an adapter needs a \"className\"");
                  c.adapters.push_back(std::move(a));
                }
              }},
             {"units", [&](const json& j, const std::string& p) {
                r.keys(j, p, perFormat([&](Format f, const json& v, const std::string& q) {
                  if (!v.is_array()) r.fail(q, std::string("expected an array of ad unit ids, found ") + v.type_name());
                  // The file's list replaces the format's ids as a whole; order and duplicates
                  // stay as written.
                  auto& list = c.units[static_cast<size_t>(f)];
                  list.clear();
                  for (size_t i = 0; i < v.size(); ++i) list.push_back(r.text(v[i], q + "/" + std::to_string(i), true));
                }));
              }},
             {"fill", [&](const json& j, const std::string& p) {
                // {"banner": 0.25} sets the first slot to 0.25 and leaves the other four at 1.
                r.keys(j, p, perFormat([&](Format f, const json& v, const std::string& q) { c.fill[static_cast<size_t>(f)] = r.number(v, q, 0, 1); }));
              }},
             {"latency",
              [&](const json& j, const std::string& p) {
                if (!j.is_array() || j.size() != 2) r.fail(p, "expected an array of 2 numbers (shortest and longest load, in seconds)");
                c.latencyMin = r.number(j[0], p + "/0", 0, 600);
                c.latencyMax = r.number(j[1], p + "/1", 0, 600);
                // Keeps latencyMin <= latencyMax. Equal ends are allowed, so [0.5, 0.5] asks for a
                // fixed latency, while [0.8, 0.2] is rejected at "/latency".
                if (c.latencyMax < c.latencyMin) r.fail(p, "the longest load is shorter than the shortest");
              }},
             {"networkErrorRate", [&](const json& j, const std::string& p) { c.networkErrorRate = r.number(j, p, 0, 1); }},
             {"showFailureRate", [&](const json& j, const std::string& p) { c.showFailureRate = r.number(j, p, 0, 1); }},
             {"errors", [&](const json& j, const std::string& p) {
                r.keys(j, p,
                       {{"noFill", [&](const json& v, const std::string& q) { c.noFillMessage = r.text(v, q, true); }},
                        {"network", [&](const json& v, const std::string& q) { c.networkErrorMessage = r.text(v, q, true); }},
                        {"unknownUnit", [&](const json& v, const std::string& q) {
                           c.unknownUnitMessage = r.text(v, q, true);
                           // Checked at load time, since a message without the placeholder would
                           // have no spot for the unit id.
                           if (c.unknownUnitMessage.find("{id}") == std::string::npos) r.fail(q, "the message must name the unit with {id}");
                         }},
                        {"showFailed", [&](const json& v, const std::string& q) { c.showFailedMessage = r.text(v, q, true); }},
                        {"alreadyShown", [&](const json& v, const std::string& q) { c.alreadyShownMessage = r.text(v, q, true); }}});
              }},
             {"paid", [&](const json& j, const std::string& p) {
                auto handlers = perFormat([&](Format f, const json& v, const std::string& q) {
                  c.paid[static_cast<size_t>(f)] = r.integer(v, q, 0, std::numeric_limits<int64_t>::max());
                });
                // Joins the format handlers in the same map, because "currency" sits beside the
                // format keys and would otherwise count as unknown.
                handlers["currency"] = [&](const json& v, const std::string& q) {
                  c.currency = r.text(v, q, true);
                  if (c.currency.size() != 3) r.fail(q, "expected a three-letter currency code");
                };
                r.keys(j, p, handlers);
              }},
             {"rewardedVideoSeconds", [&](const json& j, const std::string& p) { c.rewardedVideoSeconds = r.number(j, p, 0.1, 600); }},
             {"closeAfterSeconds", [&](const json& j, const std::string& p) { c.closeAfterSeconds = r.number(j, p, 0, 600); }},
             {"reward", [&](const json& j, const std::string& p) {
                r.keys(j, p,
                       {{"type", [&](const json& v, const std::string& q) { c.rewardType = r.text(v, q); }},
                        {"amount", [&](const json& v, const std::string& q) { c.rewardAmount = r.number(v, q, 0, 1e9); }}});
              }},
             {"workers", [&](const json& j, const std::string& p) { c.workers = static_cast<int>(r.integer(j, p, 1, 16)); }},
         });
  return c;
}

SandboxConfig loadSandboxConfig(const std::string& path) {
  // A regular file only (a FIFO never blocks the start), up to the cap.
  std::string text;
  try {
    text = engine::readBoundedFile(path, kMaxConfigBytes);
  } catch (const engine::FileReadError& e) {
    // Rethrown as the config's own error type, so a caller needs one catch for unreadable and
    // invalid files alike.
    throw SandboxConfigError(e.what());
  }
  return parseSandboxConfig(text, path);
}

// Matches exactly, case included: "Fill" gives nullopt, and the caller decides what an unknown
// word means.
std::optional<Mode> parseMode(const std::string& s) {
  if (s == "fill") return Mode::Fill;
  if (s == "nofill") return Mode::NoFill;
  if (s == "flaky") return Mode::Flaky;
  if (s == "off") return Mode::Off;
  return std::nullopt;
}

// Changes only the fields named in each case; the rest of the config stays as loaded.
void applyMode(SandboxConfig& config, Mode mode) {
  switch (mode) {
    case Mode::Fill:
      config.fill.fill(1);
      config.networkErrorRate = 0;
      config.showFailureRate = 0;
      break;
    case Mode::NoFill:
      config.fill.fill(0);
      // Cleared so that a load ends as no fill and not as a network error. showFailureRate keeps
      // its configured value.
      config.networkErrorRate = 0;
      break;
    case Mode::Flaky:
      config.fill.fill(0.5);
      config.networkErrorRate = 0.2;
      config.showFailureRate = 0.2;
      // Raises the upper end only: 0.8 becomes 3, while 5 stays 5. As it never drops, latencyMin
      // <= latencyMax still holds.
      config.latencyMax = std::max(config.latencyMax, 3.0);
      break;
    case Mode::Off:
      for (AdapterConfig& a : config.adapters) {
        a.ready = false;
        // Keeps an adapter that is now off from still describing itself as "Ready"; any other
        // configured description is kept.
        if (a.description.empty() || a.description == "Ready") a.description = "Adapter switched off";
      }
      break;
  }
}

}  // namespace sdk::ads::sandbox
