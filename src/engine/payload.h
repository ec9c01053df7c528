// The files carried inside the setup executable's own image, each compressed
// with zstd when the setup executable was built: the application's
// executable, its icon file, and the wizard's logo picture, decoded from its
// PNG at build time. Constant data of the image; any thread may call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/sha256.h"

namespace kavro::payload {

// One compressed item and what its bytes must be once decompressed, as
// recorded at build time.
struct PackedItem {
  std::span<const std::byte> compressed;  // one zstd frame
  std::uint64_t size = 0;                 // bytes once decompressed
  Sha256Digest digest{};                  // SHA-256 of those bytes
};

PackedItem application_executable();
PackedItem application_icon();
// Width and height as two 32-bit little-endian numbers, then the RGBA rows
// (straight alpha), top row first.
PackedItem logo_picture();

}  // namespace kavro::payload
