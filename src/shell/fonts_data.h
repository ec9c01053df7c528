// The DejaVu fonts carried inside the executable image (regular, bold,
// oblique, monospace), loaded by the toolkit from memory. They travel as one
// zstd frame, decompressed on the first call into memory that lives until
// the process ends. Any thread may call. A face is empty when the frame in
// the image is damaged.
#pragma once

#include <cstddef>
#include <span>

namespace kavro::fonts_data {

std::span<const std::byte> regular();
std::span<const std::byte> bold();
std::span<const std::byte> italic();
std::span<const std::byte> mono();

}  // namespace kavro::fonts_data
