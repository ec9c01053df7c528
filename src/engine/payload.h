// The files carried inside the setup executable's own image: the
// application's executable and its icon file, each compressed with zstd when
// the setup executable was built, and the wizard's logo picture (a PNG,
// carried as it is). Constant data of the image; any thread may call.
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
std::span<const std::byte> logo_png();

}  // namespace kavro::payload
