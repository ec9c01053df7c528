// The embedded payload is written by decompressing it piece by piece while
// hashing it; only bytes of the recorded size and SHA-256 digest are put in
// place, and a damaged item leaves the old file whole.
#include "engine/unpack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/payload.h"
#include "engine/sha256.h"
#include "support/test_support.h"

namespace kavro {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// A view over the string's own bytes. The string must outlive the span.
std::span<const std::byte> bytes(std::string_view s) {
  return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

// Two lower-case digits per byte, high nibble first: 0xAB becomes "ab".
std::string hex(const Sha256Digest& d) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : d) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

Sha256Digest digest_of(std::string_view s) {
  Sha256 h;
  h.update(bytes(s));
  return h.finish();
}

TEST(Sha256, KnownDigestsWhateverThePieces) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Both ways of computing it: the processor's SHA instructions (where it
  // has them) and the portable code.
  for (bool hardware : {true, false}) {
    for (const Case& c : cases) {
      // Piece sizes around the 64-byte block (55 is the longest tail that still fits the padding
      // in one block), plus one piece longer than the whole input.
      for (std::size_t piece : {std::size_t{1}, std::size_t{55}, std::size_t{63}, std::size_t{64},
                                std::size_t{65}, std::size_t{4096}, c.input.size() + 1}) {
        // A million one-byte updates of the long input are skipped to keep the run short.
        if (piece == 1 && c.input.size() > 1000) continue;
        Sha256 h(hardware);
        for (std::size_t at = 0; at < c.input.size(); at += piece) {
          h.update(bytes(std::string_view(c.input).substr(at, piece)));
        }
        EXPECT_EQ(hex(h.finish()), c.digest)
            << c.input.size() << " bytes in pieces of " << piece << (hardware ? "" : ", portable");
      }
    }
  }
}

TEST(Sha256, ProcessorInstructionsAgreeWithThePortableCode) {
  if (!Sha256::hardware_available()) GTEST_SKIP() << "no SHA instructions on this processor";
  std::string data;
  std::uint32_t x = 2463534242u;  // xorshift: varied bytes, the same every run
  for (int i = 0; i < 5000; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    data += static_cast<char>(x & 0xFF);
  }
  // Every length up to 200 covers each tail length within a block; after that, steps of 97 reach
  // the 5000-byte end.
  for (std::size_t length = 0; length <= data.size(); length += length < 200 ? 1 : 97) {
    Sha256 fast(true), portable(false);
    fast.update(bytes(std::string_view(data).substr(0, length)));
    portable.update(bytes(std::string_view(data).substr(0, length)));
    ASSERT_EQ(hex(fast.finish()), hex(portable.finish())) << length << " bytes";
  }
}

// Everything the sink received, and its largest piece.
struct Gathered {
  std::string content;
  std::size_t pieces = 0;
  std::size_t largest = 0;
  // The sink holds a pointer to this object, so the Gathered must outlive every call to the sink.
  os::ChunkSink sink() {
    return [this](std::span<const std::byte> piece) {
      content.append(reinterpret_cast<const char*>(piece.data()), piece.size());
      ++pieces;
      largest = std::max(largest, piece.size());
      return Status::success();
    };
  }
};

TEST(Unpack, EmbeddedItemsGiveTheOriginalFilesInBoundedPieces) {
  struct Item {
    payload::PackedItem packed;
    const char* original;
  } items[] = {{payload::application_executable(), KAVRO_TEST_PAYLOAD_EXE},
               {payload::application_icon(), KAVRO_TEST_PAYLOAD_ICON}};
  for (const Item& item : items) {
    std::optional<std::string> original = read_text(item.original);
    ASSERT_TRUE(original.has_value()) << item.original;
    // Carried compressed: the embedded frame is smaller than the file.
    EXPECT_LT(item.packed.compressed.size(), original->size()) << item.original;
    Gathered got;
    // The sink hands back success for every piece, so a failure here comes from unpacking itself.
    ASSERT_TRUE(unpack_to(item.packed, got.sink()).ok()) << item.original;
    EXPECT_TRUE(got.content == *original) << item.original;
    EXPECT_EQ(item.packed.size, original->size());
    EXPECT_EQ(item.packed.digest, digest_of(*original));
    // Streamed: no piece is larger than the decoder's output buffer.
    EXPECT_LE(got.largest, std::size_t{1} << 17) << item.original;
    // Only a file larger than one buffer has to arrive in more than one piece.
    if (original->size() > (std::size_t{1} << 17)) {
      EXPECT_GT(got.pieces, 1u);
    }
  }
}

// A zstd frame of one raw block holding "abc", with the window descriptor
// byte given (0x68: a 2^23-byte window, 0x70: 2^24).
std::string abc_frame(unsigned char window) {
  const unsigned char frame[] = {0x28, 0xB5, 0x2F, 0xFD, 0x00, window,
                                 0x19, 0x00, 0x00, 'a',  'b',  'c'};
  return std::string(reinterpret_cast<const char*>(frame), sizeof frame);
}

std::string embedded_exe_frame() {
  // Copied into a string so the damage cases can alter or cut it.
  std::span<const std::byte> c = payload::application_executable().compressed;
  return std::string(reinterpret_cast<const char*>(c.data()), c.size());
}

struct Damage {
  const char* name;
  std::string frame;
  std::uint64_t size;
  Sha256Digest digest;
  const char* reason;  // in the failure text, in parentheses
};

std::vector<Damage> damaged_items() {
  const payload::PackedItem exe = payload::application_executable();
  std::string flipped = embedded_exe_frame();
  // XOR with a non-zero value always changes the middle byte.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
  Sha256Digest wrong = digest_of("abc");
  // Flips one bit of the last byte, so the recorded digest differs from the real one for "abc".
  wrong[31] ^= 1;
  // An empty reason always matches: find("") returns 0.
  return {
      {"a byte changed inside the frame", flipped, exe.size, exe.digest, ""},
      {"the frame cut in half", embedded_exe_frame().substr(0, exe.compressed.size() / 2), exe.size,
       exe.digest, "неполные данные"},
      {"bytes after the frame", abc_frame(0x68) + "x", 3, digest_of("abc"), "лишние данные"},
      {"another digest recorded", abc_frame(0x68), 3, wrong, "контрольная сумма"},
      {"a larger size recorded", abc_frame(0x68), 4, digest_of("abc"), "размер"},
      {"a smaller size recorded", abc_frame(0x68), 2, digest_of("abc"), "размер"},
      {"a window above the limit", abc_frame(0x70), 3, digest_of("abc"), ""},
  };
}

// The same frame with a 2^24 window is the failing case in damaged_items.
TEST(Unpack, SmallFrameWithinTheWindowLimitIsAccepted) {
  std::string frame = abc_frame(0x68);
  Gathered got;
  EXPECT_TRUE(unpack_to({bytes(frame), 3, digest_of("abc")}, got.sink()).ok());
  EXPECT_EQ(got.content, "abc");
}

TEST(Unpack, DamagedItemFailsAndLeavesTheOldFileWhole) {
  for (const Damage& d : damaged_items()) {
    SCOPED_TRACE(d.name);
    payload::PackedItem item{bytes(d.frame), d.size, d.digest};
    Gathered got;
    Status st = unpack_to(item, got.sink());
    ASSERT_FALSE(st.ok());
    // rfind with position 0 checks a prefix: the text must begin with kCorruptPayload and " (".
    EXPECT_EQ(st.failure().rfind(std::string(kCorruptPayload) + " (", 0), 0u) << st.failure();
    EXPECT_NE(st.failure().find(d.reason), std::string::npos) << st.failure();

    TempDir dir;
    const std::string target = dir / "dalvo-crm.exe";
    write_text(target, "old program");
    // write_unpacked must report the same text as unpack_to, leave the old content, and leave no
    // other entry in the folder.
    Status written = write_unpacked(target, item, os::FileKind::Program);
    EXPECT_EQ(written.failure(), st.failure());
    EXPECT_EQ(read_text(target), "old program");
    auto entries = os::list_directory(dir.path());
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries->size(), 1u) << "a temporary file was left behind";
  }
}

// The sink fails on its second piece. unpack_to hands back the sink's text unchanged, and the
// count of 2 shows that no piece was delivered afterwards.
TEST(Unpack, SinkFailureIsPassedOnAndNothingIsPutInPlace) {
  const payload::PackedItem exe = payload::application_executable();
  int calls = 0;
  Status st = unpack_to(exe, [&calls](std::span<const std::byte>) {
    return ++calls == 2 ? Status::fail("диск заполнен (os error 112)") : Status::success();
  });
  EXPECT_EQ(st.failure(), "диск заполнен (os error 112)");
  EXPECT_EQ(calls, 2);
}

TEST(Unpack, WriteReplacesAnOldFileWithTheOriginalBytes) {
  TempDir dir;
  const std::string target = dir / "KavroCRM.ico";
  write_text(target, "an older icon, longer than nothing");
  ASSERT_TRUE(write_unpacked(target, payload::application_icon(), os::FileKind::Data).ok());
  // The whole file now equals the original icon, so nothing of the older content remains.
  EXPECT_EQ(read_text(target), read_text(KAVRO_TEST_PAYLOAD_ICON));
}

}  // namespace
}  // namespace kavro
