// The logo the executable carries is the build's PNG, decoded: the same
// picture, pixel for pixel, as the program's decoder makes of that file.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include "shell/logo.h"
#include "support/test_support.h"

namespace kavro {
namespace {

TEST(Logo, CarriedPixelsAreThePngDecoded) {
  const std::optional<std::string> png = testing::read_text(KAVRO_TEST_LOGO);
  ASSERT_TRUE(png.has_value()) << KAVRO_TEST_LOGO;
  const std::optional<RgbaImage> decoded = decode_png(std::as_bytes(std::span(*png)));
  ASSERT_TRUE(decoded.has_value());
  const std::optional<RgbaImage> carried = embedded_logo();
  ASSERT_TRUE(carried.has_value());
  EXPECT_EQ(carried->width, decoded->width);
  EXPECT_EQ(carried->height, decoded->height);
  EXPECT_TRUE(carried->pixels == decoded->pixels);
  EXPECT_EQ(carried->pixels.size(), static_cast<std::size_t>(carried->width) * carried->height * 4);
}

TEST(Logo, DamagedPngIsNoPicture) {
  const std::optional<std::string> png = testing::read_text(KAVRO_TEST_LOGO);
  ASSERT_TRUE(png.has_value());
  EXPECT_FALSE(decode_png(std::as_bytes(std::span(png->data(), png->size() / 2))).has_value());
  EXPECT_FALSE(decode_png({}).has_value());
}

}  // namespace
}  // namespace kavro
