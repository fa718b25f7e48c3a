#pragma once
// SHA-256 of a download, computed while it streams to disk, and its entry in the list of
// checksums that the build project publishes beside its archives.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarvik {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void dazu(std::string_view bytes);
  // The digest of everything added so far, 64 lower-case hex digits. Ends the computation.
  std::string hex();

 private:
  struct Rechner;
  std::unique_ptr<Rechner> rechner_;
};

// The checksum that `liste` ("sha256sum" lines: 64 hex digits, blanks, an optional "*" for binary
// mode, the file name) gives for exactly the file `name`, lower-cased; none without such a line.
std::optional<std::string> pruefsumme_suchen(std::string_view liste, std::string_view name);

}  // namespace zarvik
