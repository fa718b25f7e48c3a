/*
 * Condenses a list of texts into a fixed-length name. Bytes are gathered into blocks of eight,
 * each full block is mixed into four state words, and closing the stream folds these into one
 * 64-bit number, written out as hex digits. Any change to the feeding order or the rounds changes
 * the names.
 */
#include "kern/vorschau/argumente_hash.h"

#include <bit>
#include <cstdint>
#include <string_view>

namespace zarvik {

namespace {

// SipHash with one compression and three finalisation rounds, fed as one stream of bytes.
class SipHash13 {
 public:
  SipHash13(std::uint64_t k0, std::uint64_t k1)
      : v0_(k0 ^ 0x736f6d6570736575),
        v1_(k1 ^ 0x646f72616e646f6d),
        v2_(k0 ^ 0x6c7967656e657261),
        v3_(k1 ^ 0x7465646279746573) {}

  void schreiben(std::string_view bytes) {
    for (const char c : bytes) byte(static_cast<std::uint8_t>(c));
  }
  void byte(std::uint8_t b) {
    // Bytes fill the block from the lowest up: the tenth arrives with laenge_ 9 and is shifted by
    // 8.
    block_ |= static_cast<std::uint64_t>(b) << (8 * (laenge_ % 8));
    if (++laenge_ % 8 == 0) {
      verdichten(block_);
      block_ = 0;
    }
  }

  std::uint64_t ende() {
    // At most seven bytes are pending, so the top byte is free for the length modulo 256. This
    // alters the state, so ende can be called only once per stream.
    verdichten(block_ | laenge_ << 56);
    v2_ ^= 0xff;
    for (int i = 0; i < 3; ++i) runde();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  void verdichten(std::uint64_t m) {
    v3_ ^= m;
    runde();
    v0_ ^= m;
  }
  void runde() {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13) ^ v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17) ^ v2_;
    v2_ = std::rotl(v2_, 32);
  }

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t block_ = 0;   // the bytes of the block not yet full
  std::uint64_t laenge_ = 0;  // every byte fed so far
};

}  // namespace

std::string argumente_hash(const std::vector<std::string>& liste) {
  SipHash13 hash(0, 0);
  const std::uint64_t anzahl = liste.size();
  for (int i = 0; i < 8; ++i) hash.byte(static_cast<std::uint8_t>(anzahl >> (8 * i)));
  for (const std::string& text : liste) {
    hash.schreiben(text);
    // 0xFF does not occur in UTF-8, so it marks the border: "ab", "c" and "a", "bc" feed different
    // bytes.
    hash.byte(0xFF);
  }
  const std::uint64_t wert = hash.ende();
  constexpr std::string_view ziffern = "0123456789abcdef";
  std::string hex(16, '0');
  // Fills from the right, lowest four bits first: 0x2f puts 'f' at 15 and '2' at 14.
  for (int i = 0; i < 16; ++i)
    hex[static_cast<std::size_t>(15 - i)] = ziffern[wert >> (4 * i) & 0xF];
  return hex;
}

}  // namespace zarvik
