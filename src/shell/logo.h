// Decoding the embedded logo picture.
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

}  // namespace kavro
