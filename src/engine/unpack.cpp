#include "engine/unpack.h"

#include <memory>
#include <string>
#include <vector>

// For the decoder with an allocator of its own (ZSTD_createDCtx_advanced).
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include "platform/memory.h"

namespace kavro {
namespace {

struct DctxFree {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// The decoder makes two blocks: its state and its window (up to 8 MiB, every
// page of which is written). Both come in whole at once.
void* decoder_alloc(void*, size_t bytes) { return os::allocate_prefaulted(bytes); }
void decoder_free(void*, void* block) { os::release_prefaulted(block); }

Status corrupt(std::string_view reason) {
  return Status::fail(std::string(kCorruptPayload) + " (" + std::string(reason) + ")");
}

}  // namespace

Status unpack_to(const payload::PackedItem& item, const os::ChunkSink& sink) {
  std::unique_ptr<ZSTD_DCtx, DctxFree> dctx(
      ZSTD_createDCtx_advanced(ZSTD_customMem{decoder_alloc, decoder_free, nullptr}));
  if (!dctx) return Status::fail("недостаточно памяти для распаковки");
  if (ZSTD_isError(ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_windowLogMax, kMaxWindowLog))) {
    return Status::fail("недостаточно памяти для распаковки");
  }
  std::vector<std::byte> out_buf(ZSTD_DStreamOutSize());
  ZSTD_inBuffer in{item.compressed.data(), item.compressed.size(), 0};
  Sha256 hash;
  std::uint64_t written = 0;
  std::size_t left = 1;  // bytes the frame still needs; 0 once it is complete
  while (left != 0) {
    ZSTD_outBuffer out{out_buf.data(), out_buf.size(), 0};
    left = ZSTD_decompressStream(dctx.get(), &out, &in);
    if (ZSTD_isError(left)) return corrupt(ZSTD_getErrorName(left));
    std::span<const std::byte> piece(out_buf.data(), out.pos);
    written += piece.size();
    if (written > item.size) return corrupt("размер");
    if (!piece.empty()) {
      hash.update(piece);
      if (Status st = sink(piece); !st.ok()) return st;
    }
    // All input taken, room left in the output, frame not complete: the
    // frame is cut short.
    if (left != 0 && in.pos == in.size && out.pos < out.size) {
      return corrupt("неполные данные");
    }
  }
  if (in.pos != in.size) return corrupt("лишние данные");
  if (written != item.size) return corrupt("размер");
  if (hash.finish() != item.digest) return corrupt("контрольная сумма");
  return Status::success();
}

Status write_unpacked(const os::Path& file, const payload::PackedItem& item, os::FileKind kind) {
  return os::replace_file(file, kind,
                          [&item](const os::ChunkSink& sink) { return unpack_to(item, sink); });
}

}  // namespace kavro
