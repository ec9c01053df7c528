// Writing an embedded item to disk: decompressed piece by piece straight into
// the crash-safe replacement of the target file, hashed on the way, and put
// in place only when its size and SHA-256 digest are the ones recorded at
// build time. Memory stays bounded whatever the item's size: the decoder's
// window is capped (kMaxWindowLog) and no second whole copy is made.
// Any thread may call; each call uses its own decoder.
#pragma once

#include <string_view>

#include "engine/payload.h"
#include "platform/platform.h"
#include "platform/result.h"

namespace kavro {

// The largest decoder window accepted (2^23 bytes); the build compresses
// with this window, and a frame that asks for more is refused as corrupt.
inline constexpr int kMaxWindowLog = 23;

// The failure text of an item whose bytes are not the recorded ones.
inline constexpr std::string_view kCorruptPayload =
    "данные программы внутри установщика повреждены — скачайте установщик заново";

// Decompresses the item into the sink, in order. Fails with kCorruptPayload
// (followed by a short reason in parentheses) when the frame is damaged or
// the output's size or digest differs from the recorded ones; a sink failure
// is passed on unchanged.
Status unpack_to(const payload::PackedItem& item, const os::ChunkSink& sink);

// Replaces `file` crash-safely with the decompressed item (os::replace_file):
// on any failure the old file stays as it was and nothing new is left.
Status write_unpacked(const os::Path& file, const payload::PackedItem& item, os::FileKind kind);

}  // namespace kavro
