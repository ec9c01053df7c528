// The logo the executable carries is the build's PNG, decoded and reduced to
// the size the program shows: the same picture, pixel for pixel, as the
// program's decoder and reduction make of that file. The reduction averages
// areas, weighted by alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/logo.h"
#include "support/test_support.h"

namespace kavro {
namespace {

// An image of `width` x `height` pixels, all of them `pixel`.
RgbaImage filled(int width, int height, std::initializer_list<unsigned char> pixel) {
  RgbaImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), pixel);
  return image;
}

TEST(Logo, CarriedPixelsAreThePngDecodedAndReduced) {
  const std::optional<std::string> png = testing::read_text(KAVRO_TEST_LOGO);
  ASSERT_TRUE(png.has_value()) << KAVRO_TEST_LOGO;
  const std::optional<RgbaImage> decoded = decode_png(std::as_bytes(std::span(*png)));
  ASSERT_TRUE(decoded.has_value());
  const RgbaImage shown = shrink_to_fit(*decoded, kLogoSide);
  const std::optional<RgbaImage> carried = embedded_logo();
  ASSERT_TRUE(carried.has_value());
  EXPECT_EQ(std::max(carried->width, carried->height),
            std::min(kLogoSide, std::max(decoded->width, decoded->height)));
  EXPECT_EQ(carried->width, shown.width);
  EXPECT_EQ(carried->height, shown.height);
  EXPECT_TRUE(carried->pixels == shown.pixels);
  EXPECT_EQ(carried->pixels.size(), static_cast<std::size_t>(carried->width) * carried->height * 4);
}

TEST(Logo, DamagedPngIsNoPicture) {
  const std::optional<std::string> png = testing::read_text(KAVRO_TEST_LOGO);
  ASSERT_TRUE(png.has_value());
  EXPECT_FALSE(decode_png(std::as_bytes(std::span(png->data(), png->size() / 2))).has_value());
  EXPECT_FALSE(decode_png({}).has_value());
}

TEST(Logo, ShrinkingAveragesAreasWeightedByAlpha) {
  // 4 x 2: a red opaque square, then a green one at half alpha; the other
  // two pixels are transparent and white.
  RgbaImage image{4, 2, {}};
  const std::vector<std::vector<unsigned char>> row = {
      {255, 0, 0, 255}, {255, 255, 255, 0}, {0, 255, 0, 128}, {0, 255, 0, 128}};
  for (int y = 0; y < 2; ++y)
    for (const auto& p : row) image.pixels.insert(image.pixels.end(), p.begin(), p.end());
  const RgbaImage half = shrink_to_fit(image, 2);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 1);
  // Left: red at half the area's alpha, no white bled in from the clear pixel.
  const std::vector<unsigned char> expected = {255, 0, 0, 128, 0, 255, 0, 128};
  EXPECT_EQ(half.pixels, expected);
}

TEST(Logo, ShrinkingKeepsTheAspectAndWholeColours) {
  struct Case {
    int width, height, max_side, want_width, want_height;
  };
  for (const Case& c :
       {Case{1254, 1254, 256, 256, 256}, Case{1000, 10, 100, 100, 1}, Case{10, 1000, 100, 1, 100},
        Case{5, 3, 2, 2, 1}, Case{7, 7, 3, 3, 3}, Case{3, 2, 3, 3, 2}, Case{3, 2, 8, 3, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " to " << c.max_side);
    const RgbaImage image = filled(c.width, c.height, {10, 20, 30, 200});
    const RgbaImage shrunk = shrink_to_fit(image, c.max_side);
    EXPECT_EQ(shrunk.width, c.want_width);
    EXPECT_EQ(shrunk.height, c.want_height);
    // A picture of one colour stays that colour, whatever the fractions
    // of the areas.
    EXPECT_EQ(shrunk.pixels, filled(c.want_width, c.want_height, {10, 20, 30, 200}).pixels);
  }
  const RgbaImage empty;
  EXPECT_TRUE(shrink_to_fit(empty, 4).pixels.empty());
}

}  // namespace
}  // namespace kavro
