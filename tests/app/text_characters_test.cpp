// Every character beyond printable ASCII that the game's files and code can show is among the
// characters the start-up registers, so the window makes its glyph ahead and then lets the font
// files go: the texts of every scene, prefab, level and ad file, and the string literals of the
// game's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/lib/startup.h"
#include "engine/ui/text.h"

namespace {

namespace fs = std::filesystem;
using Found = std::map<std::string, std::string>;  // a character (UTF-8) -> a file it is in

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void addNonAscii(std::string_view text, const std::string& where, Found& found) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (n > 1) found.emplace(std::string(text.substr(i, n)), where);
    i += n;
  }
}

void addJsonStrings(const nlohmann::json& j, const std::string& where, Found& found) {
  if (j.is_string()) addNonAscii(j.get_ref<const std::string&>(), where, found);
  if (j.is_structured())
    for (const auto& item : j) addJsonStrings(item, where, found);
}

std::string utf8Of(uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The string literals of a C++ source, comments and character literals left out; \u escapes
// decoded, other escapes kept as written (none of them is beyond ASCII).
void addLiterals(const std::string& code, const std::string& where, Found& found) {
  for (size_t i = 0; i < code.size(); ++i) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
      if (i == std::string::npos) return;
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) return;
      ++i;
    } else if (code[i] == '\'') {
      for (++i; i < code.size() && code[i] != '\''; ++i)
        if (code[i] == '\\') ++i;
    } else if (code[i] == '"') {
      std::string literal;
      for (++i; i < code.size() && code[i] != '"'; ++i) {
        if (code[i] == '\\' && code.compare(i + 1, 1, "u") == 0 && i + 6 <= code.size()) {
          literal += utf8Of(static_cast<uint32_t>(std::stoul(code.substr(i + 2, 4), nullptr, 16)));
          i += 5;
        } else if (code[i] == '\\') {
          literal += code[i++];
          literal += code[i];
        } else {
          literal += code[i];
        }
      }
      addNonAscii(literal, where, found);
    }
  }
}

TEST(TextCharacters, EveryCharacterTheGameShowsIsRegistered) {
  const fs::path root = fs::path(VEXLOT_ASSET_DIR).parent_path();
  Found found;
  for (const auto& e : fs::recursive_directory_iterator(VEXLOT_ASSET_DIR))
    if (e.path().extension() == ".json") addJsonStrings(nlohmann::json::parse(readFile(e.path())), e.path().string(), found);
  for (const char* layer : {"engine", "lot", "state", "gameplay", "ads", "sdk", "services", "ui", "app"})
    for (const auto& e : fs::recursive_directory_iterator(root / layer))
      if (e.path().extension() == ".cpp" || e.path().extension() == ".h") addLiterals(readFile(e.path()), e.path().string(), found);
  ASSERT_TRUE(found.count("\u25B6")) << "the start scene's play mark is found";

  app::registerAllTypes();
  const std::string& registered = engine::textCharacters();
  for (const auto& [character, where] : found)
    EXPECT_NE(registered.find(character), std::string::npos) << character << " (in " << where << ") is not registered";
}

// The page's fonts are cut down to the code points web.cmake lists ("U+0020-007E,U+00A0,..."):
// each registered character must be among them, or the page draws the font's empty box for it.
TEST(TextCharacters, ThePageFontsHoldEveryRegisteredCharacter) {
  const std::string cmake = readFile(fs::path(VEXLOT_ASSET_DIR).parent_path() / "cmake" / "web.cmake");
  const size_t at = cmake.find("set(font_chars \"");
  ASSERT_NE(at, std::string::npos);
  const size_t from = at + std::string("set(font_chars \"").size();
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  std::stringstream list(cmake.substr(from, cmake.find('"', from) - from));
  for (std::string item; std::getline(list, item, ',');) {
    const size_t dash = item.find('-');
    const auto first = static_cast<uint32_t>(std::stoul(item.substr(2, dash == std::string::npos ? std::string::npos : dash - 2), nullptr, 16));
    ranges.emplace_back(first, dash == std::string::npos ? first : static_cast<uint32_t>(std::stoul(item.substr(dash + 1), nullptr, 16)));
  }
  app::registerAllTypes();
  const std::string& registered = engine::textCharacters();
  Found characters;
  addNonAscii(registered, "app::kTextCharacters", characters);
  ASSERT_FALSE(characters.empty());
  for (const auto& [character, where] : characters) {
    const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(character[k])); };
    const uint32_t c = character.size() == 2 ? ((b(0) & 0x1F) << 6) | (b(1) & 0x3F) : ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    EXPECT_TRUE(std::any_of(ranges.begin(), ranges.end(), [c](auto r) { return r.first <= c && c <= r.second; }))
        << character << " is not among the page's code points";
  }
}

}  // namespace
