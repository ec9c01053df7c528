// The wizard's logo picture: decoding a PNG and reducing it to the size the
// program shows (both at build time, by tools/logo_pixels), and unpacking
// the pixels the executable carries.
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

// The longest side of the logo the executable carries: the header shows it
// at 56 logical pixels, 256 covers that up to a scale of 4.5, and it is the
// largest icon size Windows asks for.
inline constexpr int kLogoSide = 256;

// `image` reduced so that neither side exceeds `max_side` (the aspect kept,
// each side at least 1): each new pixel is the average of the area of the
// old ones it covers, weighted by their alpha, so that the colour of
// transparent pixels does not bleed into the edges. An image that fits, or
// an empty one, comes back unchanged. Any thread.
RgbaImage shrink_to_fit(const RgbaImage& image, int max_side);

// The logo carried by the executable (engine/payload.h), decompressed and
// checked against the size and digest recorded at build time; no result
// when it is damaged. Any thread.
std::optional<RgbaImage> embedded_logo();

}  // namespace kavro
