// Accessors for the files that cmake/embed.S.in places in the image, and
// the sizes and digests that cmake/pack.cmake recorded for the payload.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/payload.h"
#include "packed_info.h"
#include "shell/fonts_data.h"

extern "C" {
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is a name, not an expression.
#define KAVRO_DECLARE(name) extern const unsigned char name[], name##_end[];
KAVRO_DECLARE(kavro_embed_app_exe)
KAVRO_DECLARE(kavro_embed_app_icon)
KAVRO_DECLARE(kavro_embed_logo)
KAVRO_DECLARE(kavro_embed_font_regular)
KAVRO_DECLARE(kavro_embed_font_bold)
KAVRO_DECLARE(kavro_embed_font_italic)
KAVRO_DECLARE(kavro_embed_font_mono)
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
}  // namespace

PackedItem application_executable() {
  return {span_of(kavro_embed_app_exe, kavro_embed_app_exe_end), kExe.size, kExe.digest};
}
PackedItem application_icon() {
  return {span_of(kavro_embed_app_icon, kavro_embed_app_icon_end), kIcon.size, kIcon.digest};
}
std::span<const std::byte> logo_png() { return span_of(kavro_embed_logo, kavro_embed_logo_end); }
}  // namespace kavro::payload

namespace kavro::fonts_data {
std::span<const std::byte> regular() {
  return span_of(kavro_embed_font_regular, kavro_embed_font_regular_end);
}
std::span<const std::byte> bold() {
  return span_of(kavro_embed_font_bold, kavro_embed_font_bold_end);
}
std::span<const std::byte> italic() {
  return span_of(kavro_embed_font_italic, kavro_embed_font_italic_end);
}
std::span<const std::byte> mono() {
  return span_of(kavro_embed_font_mono, kavro_embed_font_mono_end);
}
}  // namespace kavro::fonts_data
