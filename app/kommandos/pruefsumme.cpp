/*
 * Computes a SHA-256 digest with OpenSSL's EVP functions and finds the expected one in a checksum
 * list. One object serves one digest: dazu as often as needed, then hex once.
 */
#include "app/kommandos/pruefsumme.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "kern/text.h"

namespace zarvik {

// EVP_MD_CTX_free accepts null, so a failed allocation is also cleaned up properly when the
// constructor throws.
struct Sha256::Rechner {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Rechner() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : rechner_(std::make_unique<Rechner>()) {
  // Without a context or a digest nothing could be checked; a download must not go on unchecked.
  if (rechner_->ctx == nullptr || EVP_DigestInit_ex(rechner_->ctx, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
}

// Defined here because unique_ptr can delete Rechner only where the type is complete.
Sha256::~Sha256() = default;

void Sha256::dazu(std::string_view bytes) {
  if (EVP_DigestUpdate(rechner_->ctx, bytes.data(), bytes.size()) != 1)
    throw std::runtime_error("SHA-256 update failed");
}

std::string Sha256::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int laenge = 0;
  if (EVP_DigestFinal_ex(rechner_->ctx, digest.data(), &laenge) != 1)
    throw std::runtime_error("SHA-256 final failed");
  constexpr std::string_view ziffern = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < laenge; ++i) {
    // High half first: the byte 0x3f becomes "3f".
    text += ziffern[digest[i] >> 4];
    text += ziffern[digest[i] & 0xf];
  }
  return text;
}

std::optional<std::string> pruefsumme_suchen(std::string_view liste, std::string_view name) {
  const auto ist_hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  for (std::string_view zeile : zeilen(liste)) {
    // 66 is the shortest usable line: 64 digits, one blank and a name of one character.
    if (zeile.size() < 66 || !std::all_of(zeile.begin(), zeile.begin() + 64, ist_hex)) continue;
    std::string_view rest = zeile.substr(64);
    const std::size_t anfang = rest.find_first_not_of(" \t");
    // 0 means that no blank follows the 64th digit, as in a longer hash; npos means that no name
    // follows.
    if (anfang == 0 || anfang == std::string_view::npos) continue;
    rest.remove_prefix(anfang);
    if (rest.starts_with('*')) rest.remove_prefix(1);
    // The whole name must match, so "a.tar.xz.sig" is not taken for "a.tar.xz". The first matching
    // line wins.
    if (rest != name) continue;
    return ascii_klein(std::string(zeile.substr(0, 64)));
  }
  return std::nullopt;
}

}  // namespace zarvik
