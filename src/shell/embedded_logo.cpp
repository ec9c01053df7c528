/*
 * Unpacks the logo that the executable carries. The logo is a header of two little-endian 32-bit
 * numbers, width then height, followed by width*height*4 pixel bytes. The packed item is
 * decompressed piece by piece into one buffer. The header is then checked against the recorded
 * size, and the pixels are moved to the front of the same buffer.
 */
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/payload.h"
#include "engine/unpack.h"
#include "shell/logo.h"

namespace kavro {
namespace {

// Byte 0 is the lowest: the bytes 01 00 00 00 read as 1.
std::uint32_t read_le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::optional<RgbaImage> embedded_logo() {
  const payload::PackedItem item = payload::logo_picture();
  constexpr std::uint64_t kHeader = 8;
  // Fewer than 8 bytes cannot hold the header. The 2^31 cap bounds the reserve and the later size
  // arithmetic.
  if (item.size < kHeader || item.size > (std::uint64_t{1} << 31)) return std::nullopt;
  // One buffer of the recorded size, filled as the frame is decompressed.
  std::vector<unsigned char> bytes;
  bytes.reserve(static_cast<std::size_t>(item.size));
  // Each decompressed piece is appended in order, and returning success lets unpacking go on.
  const Status unpacked = unpack_to(item, [&bytes](std::span<const std::byte> piece) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    bytes.insert(bytes.end(), p, p + piece.size());
    return Status::success();
  });
  if (!unpacked.ok()) return std::nullopt;
  const std::uint32_t width = read_le32(bytes.data());
  const std::uint32_t height = read_le32(bytes.data() + 4);
  // Each side is capped at 32768, so the product fits in 64 bits and each side fits in an int. For
  // example, 256 x 256 passes only when item.size is 8 + 262144.
  if (width == 0 || height == 0 || width > 1u << 15 || height > 1u << 15 ||
      std::uint64_t{width} * height * 4 != item.size - kHeader) {
    return std::nullopt;
  }
  RgbaImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // The pixels move down over the header, in place: no second buffer.
  std::memmove(bytes.data(), bytes.data() + kHeader, bytes.size() - kHeader);
  bytes.resize(bytes.size() - kHeader);
  image.pixels = std::move(bytes);
  return image;
}

}  // namespace kavro
