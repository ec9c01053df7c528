// Build-time tool: decodes the wizard's logo picture (a PNG) with the
// program's own decoder, reduces it to the size the program shows
// (kLogoSide) and writes its pixels for the executable to carry:
// width and height as two 32-bit little-endian numbers, then the RGBA rows,
// top row first. The executable then only decompresses them at start.
// Usage: logo_pixels LOGO.png OUT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "shell/logo.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: logo_pixels LOGO.png OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "logo_pixels: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<char> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::optional<kavro::RgbaImage> decoded =
      kavro::decode_png(std::as_bytes(std::span(png.data(), png.size())));
  if (!decoded) {
    std::fprintf(stderr, "logo_pixels: %s is not a picture this program can decode\n", argv[1]);
    return 1;
  }
  const kavro::RgbaImage image = kavro::shrink_to_fit(*decoded, kavro::kLogoSide);
  std::vector<char> out;
  for (std::uint32_t v :
       {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height)}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  out.insert(out.end(), image.pixels.begin(), image.pixels.end());
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "logo_pixels: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
