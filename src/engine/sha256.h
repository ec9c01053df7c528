// SHA-256 (FIPS 180-4) of a byte stream fed piece by piece. Used to prove
// that the bytes written from the embedded payload are exactly the ones
// recorded when the setup executable was built. Uses the processor's SHA
// instructions where it has them (x86), else portable code; both give the
// same digest. Cannot fail; any thread may use its own instance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavro {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  // `use_hardware` false: the portable code even where the SHA instructions
  // exist (for comparing the two).
  explicit Sha256(bool use_hardware = true);
  // Whether this processor has the SHA instructions the fast path uses.
  static bool hardware_available();
  // Feeds the next piece of the stream.
  void update(std::span<const std::byte> bytes);
  // The digest of everything fed so far. The instance is spent afterwards.
  Sha256Digest finish();

 private:
  // Feeds whole 64-byte blocks.
  void compress(const std::uint8_t* data, std::size_t blocks);
  void compress_portable(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t block_used_ = 0;
  std::uint64_t total_bytes_ = 0;
  bool hardware_ = false;
};

}  // namespace kavro
