// Accessors for the files that cmake/embed.S.in places in the image, and
// the sizes and digests that cmake/pack.cmake recorded for the payload.
#include <zstd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "engine/payload.h"
#include "fonts_info.h"
#include "packed_info.h"
#include "shell/fonts_data.h"

extern "C" {
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is a name, not an expression.
#define KAVRO_DECLARE(name) extern const unsigned char name[], name##_end[];
KAVRO_DECLARE(kavro_embed_app_exe)
KAVRO_DECLARE(kavro_embed_app_icon)
KAVRO_DECLARE(kavro_embed_logo)
KAVRO_DECLARE(kavro_embed_fonts)
#undef KAVRO_DECLARE
}

namespace {
std::span<const std::byte> span_of(const unsigned char* begin, const unsigned char* end) {
  return {reinterpret_cast<const std::byte*>(begin), static_cast<std::size_t>(end - begin)};
}
}  // namespace

namespace kavro::payload {
namespace {
struct Recorded {
  std::uint64_t size;
  Sha256Digest digest;
};
constexpr Recorded kExe = KAVRO_PACKED_app_exe;
constexpr Recorded kIcon = KAVRO_PACKED_app_icon;
constexpr Recorded kLogo = KAVRO_PACKED_logo;
}  // namespace

PackedItem application_executable() {
  return {span_of(kavro_embed_app_exe, kavro_embed_app_exe_end), kExe.size, kExe.digest};
}
PackedItem application_icon() {
  return {span_of(kavro_embed_app_icon, kavro_embed_app_icon_end), kIcon.size, kIcon.digest};
}
PackedItem logo_picture() {
  return {span_of(kavro_embed_logo, kavro_embed_logo_end), kLogo.size, kLogo.digest};
}
}  // namespace kavro::payload

namespace kavro::fonts_data {
namespace {
constexpr std::array<std::size_t, 4> kFaceSizes = KAVRO_FONT_SIZES;

struct Unpacked {
  std::vector<std::byte> bytes;
  std::array<std::span<const std::byte>, 4> faces{};
};

// The faces, decompressed on first use; all empty when the frame does not
// give exactly the recorded bytes (a damaged image).
Unpacked unpack() {
  Unpacked u;
  const std::size_t total = std::accumulate(kFaceSizes.begin(), kFaceSizes.end(), std::size_t{0});
  u.bytes.resize(total);
  const std::span<const std::byte> frame = span_of(kavro_embed_fonts, kavro_embed_fonts_end);
  const std::size_t got =
      ZSTD_decompress(u.bytes.data(), u.bytes.size(), frame.data(), frame.size());
  if (ZSTD_isError(got) || got != total) {
    u.bytes.clear();
    return u;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < kFaceSizes.size(); ++i) {
    u.faces.at(i) = std::span<const std::byte>(u.bytes).subspan(at, kFaceSizes.at(i));
    at += kFaceSizes.at(i);
  }
  return u;
}

std::span<const std::byte> face(std::size_t index) {
  static const Unpacked unpacked = unpack();  // thread-safe first use
  return unpacked.faces.at(index);
}
}  // namespace

std::span<const std::byte> regular() { return face(0); }
std::span<const std::byte> bold() { return face(1); }
std::span<const std::byte> italic() { return face(2); }
std::span<const std::byte> mono() { return face(3); }
}  // namespace kavro::fonts_data
