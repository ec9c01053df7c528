// The files carried inside the setup executable's own image: the
// application's executable, its icon file, and the wizard's logo picture.
// Their bytes are constant data of the image and are written from there
// directly; nothing is unpacked or copied first.
#pragma once

#include <cstddef>
#include <span>

namespace kavro::payload {

std::span<const std::byte> application_executable();
std::span<const std::byte> application_icon();
std::span<const std::byte> logo_png();

}  // namespace kavro::payload
