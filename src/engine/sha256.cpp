/*
 * Computes SHA-256 incrementally. update buffers input into 64-byte blocks, finish adds the
 * padding and the bit length, and both hand whole blocks to compress. compress uses the x86 SHA
 * instructions when the object was built to use them and the CPU has them, and otherwise runs the
 * portable rounds. Both paths update the same eight-word state, so they give the same digest.
 */
#include "engine/sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Set only on x86 builds; elsewhere the hardware path is not compiled and only the portable rounds
// run.
#define KAVRO_SHA_NI 1
#endif

namespace kavro {
namespace {

// One constant per round, added to the message word of round i in both paths.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be between 1 and 31, since n = 0 would shift by 32; the callers use 2 to 25.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

#ifdef KAVRO_SHA_NI
// Needs SSE4.1 and SSSE3 from CPUID leaf 1 and the SHA flag from leaf 7. If either leaf is
// missing, the answer is false.
bool cpu_has_sha_extensions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool sse41 = (c & (1u << 19)) != 0, ssse3 = (c & (1u << 9)) != 0;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return sse41 && ssse3 && (b & (1u << 29)) != 0;
}

// The x86 SHA extensions: the state as the two registers ABEF and CDGH,
// four rounds per pair of sha256rnds2, the message schedule by sha256msg1
// and sha256msg2. x86 only by intent: the portable code serves elsewhere.
__attribute__((target("sha,sse4.1,ssse3"))) void compress_with_sha_extensions(
    std::uint32_t* state, const std::uint8_t* data, std::size_t blocks) {
  // The byte_swap shuffle mask turns each big-endian word of the block into a native word.
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i state1 =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);  // ABEF
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);       // CDGH
  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abef = state0, cdgh = state1;
    __m128i w[4];
#pragma GCC unroll 16
    // Sixteen groups of four rounds make the 64 rounds. w holds the last four groups, which are
    // the sixteen words the schedule needs, indexed by g % 4.
    for (int g = 0; g < 16; ++g) {
      __m128i words;
      if (g < 4) {
        words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)),
                                 byte_swap);
      } else {
        // W[4g..4g+3] from the sixteen words before them.
        words =
            _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w[g % 4], w[(g + 1) % 4]),
                                               _mm_alignr_epi8(w[(g + 3) % 4], w[(g + 2) % 4], 4)),
                                 w[(g + 3) % 4]);
      }
      w[g % 4] = words;
      __m128i msg =
          _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
      // Each sha256rnds2 does two rounds, and the second call uses the upper two words of msg,
      // moved down.
      state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
      state0 = _mm_sha256rnds2_epu32(state0, state1, _mm_shuffle_epi32(msg, 0x0E));
    }
    // The block's result is added to the state it started from.
    state0 = _mm_add_epi32(state0, abef);
    state1 = _mm_add_epi32(state1, cdgh);
  }
  tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
  state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
  state1 = _mm_alignr_epi8(state1, tmp, 8);     // HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}
#endif

}  // namespace

// Checked once, and the function-local static keeps the answer for every later call.
bool Sha256::hardware_available() {
#ifdef KAVRO_SHA_NI
  static const bool available = cpu_has_sha_extensions();
  return available;
#else
  return false;
#endif
}

// Asking for hardware on a CPU without it quietly gives the portable path.
Sha256::Sha256(bool use_hardware)
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      hardware_(use_hardware && hardware_available()) {}

void Sha256::compress(const std::uint8_t* data, std::size_t blocks) {
#ifdef KAVRO_SHA_NI
  if (hardware_) {
    compress_with_sha_extensions(state_.data(), data, blocks);
    return;
  }
#endif
  // The portable path takes one 64-byte block at a time.
  for (; blocks > 0; --blocks, data += 64) compress_portable(data);
}

void Sha256::compress_portable(const std::uint8_t* block) {
  std::uint32_t w[64];
  // The sixteen words are read big-endian, as SHA-256 requires.
  for (int i = 0; i < 16; ++i) {
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 |
           static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  }
  for (int i = 16; i < 64; ++i) {
    std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t t1 =
        h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

// Fills any partial block first, compresses the whole blocks straight from the input, and keeps
// the rest. For example, with 60 bytes buffered and 10 new: 4 complete the block, which is
// compressed, and 6 stay with block_used_ = 6.
void Sha256::update(std::span<const std::byte> bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t n = bytes.size();
  total_bytes_ += n;
  if (block_used_ > 0) {
    std::size_t take = std::min(n, block_.size() - block_used_);
    std::memcpy(block_.data() + block_used_, p, take);
    block_used_ += take;
    p += take;
    n -= take;
    // The block is still not full, so the input is spent.
    if (block_used_ < block_.size()) return;
    compress(block_.data(), 1);
    block_used_ = 0;
  }
  const std::size_t blocks = n / block_.size();
  compress(p, blocks);
  p += blocks * block_.size();
  n -= blocks * block_.size();
  std::memcpy(block_.data(), p, n);
  block_used_ = n;
}

// Adds the 0x80 byte, zeros and the bit length. For example, with 56 bytes buffered the 0x80 makes
// 57, which is more than 56, so that block is zero-filled and compressed, and the length goes into
// a second block. With 55 bytes buffered, one block is enough.
Sha256Digest Sha256::finish() {
  std::uint64_t bits = total_bytes_ * 8;
  block_[block_used_++] = 0x80;
  if (block_used_ > 56) {
    std::memset(block_.data() + block_used_, 0, block_.size() - block_used_);
    compress(block_.data(), 1);
    block_used_ = 0;
  }
  std::memset(block_.data() + block_used_, 0, 56 - block_used_);
  // The length in bits is written big-endian into the last 8 bytes.
  for (int i = 0; i < 8; ++i) block_[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  compress(block_.data(), 1);
  Sha256Digest out{};
  // Each state word is written out big-endian, four bytes each.
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j)
      out[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
  }
  return out;
}

}  // namespace kavro
