// The wizard's logo picture: decoding a PNG (at build time, by
// tools/logo_pixels) and unpacking the pixels the executable carries.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kavro {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // width * height * 4, straight alpha
};

// Decodes a PNG to 8-bit RGBA; no result when it cannot be decoded.
// Any thread.
std::optional<RgbaImage> decode_png(std::span<const std::byte> png);

// The logo carried by the executable (engine/payload.h), decompressed and
// checked against the size and digest recorded at build time; no result
// when it is damaged. Any thread.
std::optional<RgbaImage> embedded_logo();

}  // namespace kavro
