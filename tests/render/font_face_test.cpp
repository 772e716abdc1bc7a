// Glyphs made ahead on worker threads are the glyphs the atlas would make itself, handed over once
// each, whether they are asked for while the workers run or after; then the workers let their
// files go, and a face let go answers kerning as the file does and reads the file again, once,
// for a glyph outside what was kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_read.h"
#include "engine/render/font_face.h"
#include "tests/support/temp_dir.h"

namespace engine::render {
namespace {

const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kSize = 48;

// Printable ASCII and two symbols the game shows.
std::vector<uint32_t> shownCharacters() {
  std::vector<uint32_t> c;
  for (uint32_t k = GlyphsAhead::kFirst; k <= GlyphsAhead::kLast; ++k) c.push_back(k);
  c.push_back(0x00D7);
  c.push_back(0x25B6);
  return c;
}

TEST(GlyphsAhead, HandsOverEachGlyphOnceAsTheFaceWouldMakeIt) {
  auto regular = FontFace::load(kRegular, kSize);
  auto bold = FontFace::load(kBold, kSize);
  ASSERT_TRUE(regular && bold);
  const std::vector<uint32_t> shown = shownCharacters();
  GlyphsAhead ahead({kRegular, kBold}, kSize, shown);
  // Asked for at once, while the workers are still at it: what is ready comes from them, the
  // rest is left to the caller.
  std::vector<bool> fromAhead(2 * shown.size(), false);
  size_t i = 0;
  for (size_t font = 0; font < 2; ++font) {
    for (uint32_t c : shown) {
      GlyphImage image;
      if (ahead.take(font, c, image)) {
        fromAhead[i] = true;
        const FontFace& face = font == 0 ? *regular : *bold;
        EXPECT_EQ(image, face.rasterise(c)) << "font " << font << " U+" << std::hex << c;
      }
      ++i;
    }
  }
  ahead.wait();
  i = 0;
  for (size_t font = 0; font < 2; ++font) {
    for (uint32_t c : shown) {
      GlyphImage image;
      EXPECT_EQ(ahead.take(font, c, image), !fromAhead[i]) << "font " << font << " U+" << std::hex << c;
      GlyphImage again;
      EXPECT_FALSE(ahead.take(font, c, again)) << "handed over twice";
      ++i;
    }
  }
  GlyphImage image;
  EXPECT_FALSE(ahead.take(0, 0xE9, image)) << "only the characters asked for are made ahead";
  EXPECT_FALSE(ahead.take(2, 'A', image)) << "no third font";
}

TEST(GlyphsAhead, AFontThatCannotBeReadGetsNothingAhead) {
  GlyphsAhead ahead({"/nonexistent/font.ttf", kRegular}, kSize, shownCharacters());
  ahead.wait();
  GlyphImage image;
  EXPECT_FALSE(ahead.take(0, 'A', image));
  EXPECT_FALSE(ahead.takeKerning(0));
  EXPECT_TRUE(ahead.take(1, 'A', image));
  EXPECT_FALSE(image.pixels.empty());
  EXPECT_GT(image.advance, 0);
  EXPECT_EQ(FontFace::load("/nonexistent/font.ttf", kSize), nullptr);
}

// Once done, the workers hold no font file, and each hands over the kerning of every two of its
// characters (a line break among them), with which a face let go kerns as the file does.
TEST(GlyphsAhead, LetsTheFilesGoOnceDoneKeepingTheirKerning) {
  auto reference = FontFace::load(kRegular, kSize);
  auto released = FontFace::load(kRegular, kSize);
  ASSERT_TRUE(reference && released);
  const size_t before = MappedFile::mappedBytes();
  std::vector<uint32_t> shown = shownCharacters();
  GlyphsAhead ahead({kRegular, kBold}, kSize, shown);
  EXPECT_GT(MappedFile::mappedBytes(), before);
  ahead.wait();
  EXPECT_EQ(MappedFile::mappedBytes(), before);
  std::optional<KerningTable> kept = ahead.takeKerning(0);
  ASSERT_TRUE(kept && ahead.takeKerning(1));
  EXPECT_FALSE(ahead.takeKerning(0)) << "handed over twice";
  EXPECT_FALSE(kept->find('A', 0x416)) << "outside the set";
  EXPECT_LT(kept->bytes(), 64u * 1024);
  std::vector<std::string> notes;
  released->letGo(std::move(*kept), [&notes](std::string_view line) { notes.emplace_back(line); });
  EXPECT_LT(MappedFile::mappedBytes(), before);
  shown.push_back('\n');
  int kerned = 0;
  for (uint32_t l : shown)
    for (uint32_t r : shown) {
      const float fromFile = reference->kerning(l, r);
      ASSERT_EQ(released->kerning(l, r), fromFile) << "U+" << std::hex << l << " U+" << r;
      kerned += fromFile != 0;
    }
  EXPECT_GT(kerned, 100) << "the face kerns";
  EXPECT_FALSE(released->holdsFile());
  EXPECT_TRUE(notes.empty());
}

struct FaceLetGo {
  std::unique_ptr<FontFace> face;
  std::vector<std::string> notes;
};

FaceLetGo letGoOf(const std::string& path) {
  FaceLetGo f;
  f.face = FontFace::load(path, kSize);
  if (!f.face) return f;
  std::vector<uint32_t> kept = shownCharacters();
  KerningTable table = f.face->kerningTable(kept);
  f.face->letGo(std::move(table), [notes = &f.notes](std::string_view line) { notes->emplace_back(line); });
  return f;
}

TEST(FontFace, LetGoKernsFromItsTableAndReadsTheFileAgainOnceForAnyOtherCharacter) {
  auto reference = FontFace::load(kRegular, kSize);
  ASSERT_TRUE(reference);
  const size_t before = MappedFile::mappedBytes();
  // Kerning outside the set reads the file as a glyph outside it does.
  for (bool byKerning : {false, true}) {
    FaceLetGo f = letGoOf(kRegular);
    ASSERT_TRUE(f.face);
    EXPECT_FALSE(f.face->holdsFile());
    EXPECT_EQ(MappedFile::mappedBytes(), before);
    EXPECT_EQ(f.face->kerning('T', 'o'), reference->kerning('T', 'o'));
    EXPECT_NE(f.face->kerning('T', 'o'), 0);
    EXPECT_TRUE(f.notes.empty());
    if (byKerning) {
      EXPECT_EQ(f.face->kerning('A', 0x416), reference->kerning('A', 0x416));
    }
    EXPECT_EQ(f.face->rasterise(0x416), reference->rasterise(0x416));  // Cyrillic Zhe
    EXPECT_EQ(f.face->rasterise('A'), reference->rasterise('A'));
    EXPECT_EQ(f.face->kerning(0x416, 'A'), reference->kerning(0x416, 'A'));
    EXPECT_TRUE(f.face->holdsFile());
    EXPECT_GT(MappedFile::mappedBytes(), before);
    ASSERT_EQ(f.notes.size(), 1u);
    EXPECT_EQ(f.notes[0], "font: " + kRegular + " read again for U+0416, a character the game's texts were not known to hold");
  }
  EXPECT_EQ(MappedFile::mappedBytes(), before);
}

TEST(FontFace, AFileGoneWhenReadAgainDrawsBlankOnceNoted) {
  testutil::TempDir dir;
  const std::string copy = dir.path + "/face.ttf";
  std::filesystem::copy_file(kRegular, copy);
  FaceLetGo f = letGoOf(copy);
  ASSERT_TRUE(f.face);
  std::filesystem::remove(copy);
  EXPECT_EQ(f.face->rasterise(0x416), GlyphImage{});
  EXPECT_EQ(f.face->kerning('A', 0x416), 0);
  EXPECT_EQ(f.face->kerning('T', 'o'), FontFace::load(kRegular, kSize)->kerning('T', 'o')) << "kept kerning still answers";
  ASSERT_EQ(f.notes.size(), 1u);
  EXPECT_EQ(f.notes[0], "font: cannot read " + copy + " again for U+0416, drawn blank");
}

}  // namespace
}  // namespace engine::render
