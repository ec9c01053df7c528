/*
 * Decodes PNGs from memory through stb_image into RGBA, and shrinks images by area averaging. For
 * each axis, covers lists the source pixels that every output pixel overlaps and by how much.
 * shrink_to_fit multiplies the weights of the two axes and averages alpha over the covered area
 * and colour weighted by alpha.
 */
#include "shell/logo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include "stb_image.h"

namespace kavro {
namespace {

// The old pixels one new pixel covers along one axis, with the length of
// each one's overlap.
struct Cover {
  int first = 0;
  std::vector<double> weights;
};

// Output pixel i spans [i*step, (i+1)*step) in source units. For 5 to 2 (step 2.5), pixel 0 covers
// sources 0, 1, 2 with weights 1, 1, 0.5, and pixel 1 covers 2, 3, 4 with weights 0.5, 1, 1.
std::vector<Cover> covers(int old_size, int new_size) {
  std::vector<Cover> out(static_cast<std::size_t>(new_size));
  const double step = static_cast<double>(old_size) / new_size;
  for (int i = 0; i < new_size; ++i) {
    const double begin = i * step, end = (i + 1) * step;
    Cover& c = out[static_cast<std::size_t>(i)];
    c.first = static_cast<int>(std::floor(begin));
    // The min keeps the last index inside the image if end rounds just past old_size.
    const int last = std::min(old_size - 1, static_cast<int>(std::ceil(end)) - 1);
    for (int j = c.first; j <= last; ++j) {
      c.weights.push_back(std::min<double>(end, j + 1) - std::max<double>(begin, j));
    }
  }
  return out;
}

// Rounds to the nearest integer and clamps to 0..255.
unsigned char to_byte(double v) {
  return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::optional<RgbaImage> decode_png(std::span<const std::byte> png) {
  // stb takes an int length, hence the INT_MAX bound; empty input is refused before decoding.
  if (png.empty() || png.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes the result RGBA whatever the file holds, so the copy below is
  // w*h*4 bytes.
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                              static_cast<int>(png.size()), &w, &h, &channels, 4);
  if (!data) return std::nullopt;
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return img;
}

RgbaImage shrink_to_fit(const RgbaImage& image, int max_side) {
  const int longest = std::max(image.width, image.height);
  // Returned unchanged: a max_side below 1, an image that already fits, or one with a zero side.
  if (max_side < 1 || longest <= max_side || image.width < 1 || image.height < 1) return image;
  const double ratio = static_cast<double>(max_side) / longest;
  RgbaImage out;
  // Both sides use the same ratio, rounded and at least 1: 400x100 with max_side 256 gives 256x64.
  out.width = std::max(1, static_cast<int>(std::lround(image.width * ratio)));
  out.height = std::max(1, static_cast<int>(std::lround(image.height * ratio)));
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  const std::vector<Cover> across = covers(image.width, out.width);
  const std::vector<Cover> down = covers(image.height, out.height);
  for (int y = 0; y < out.height; ++y) {
    const Cover& cy = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < out.width; ++x) {
      const Cover& cx = across[static_cast<std::size_t>(x)];
      double area = 0, alpha = 0, colour[3] = {0, 0, 0};
      for (std::size_t j = 0; j < cy.weights.size(); ++j) {
        for (std::size_t i = 0; i < cx.weights.size(); ++i) {
          const double w = cy.weights[j] * cx.weights[i];
          const unsigned char* p =
              &image
                   .pixels[(static_cast<std::size_t>(cy.first + static_cast<int>(j)) * image.width +
                            static_cast<std::size_t>(cx.first + static_cast<int>(i))) *
                           4];
          // area sums the overlap weights. alpha sums the weighted alpha, and colour is
          // premultiplied by alpha so transparent pixels add nothing to it.
          area += w;
          alpha += w * p[3];
          for (int k = 0; k < 3; ++k) colour[k] += w * p[3] * p[k];
        }
      }
      unsigned char* q = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 4];
      // One opaque pixel of red 255 and one transparent pixel, each of weight 1, give red 255 and
      // alpha lround(127.5) = 128. With all covered pixels transparent the colour is 0.
      for (int k = 0; k < 3; ++k) q[k] = alpha > 0 ? to_byte(colour[k] / alpha) : 0;
      q[3] = to_byte(alpha / area);
    }
  }
  return out;
}

}  // namespace kavro
