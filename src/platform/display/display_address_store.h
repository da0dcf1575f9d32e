#pragma once
// Where the display's address is kept between runs: the port and the session's token in one
// file of the home ("Library/Display/address"), readable and writable by its owner only, so
// a restarted application serves the same address and a tab left open finds it again.
#include <optional>
#include <string>

namespace qimu {

struct KeptDisplayAddress {
  int port = 0;
  std::string token;
};

class DisplayAddressStore {
 public:
  // The store in `folder` (tests); the default one is in the home's Library.
  explicit DisplayAddressStore(std::string folder);
  static DisplayAddressStore inHome();

  // What was kept; nothing when nothing (or nothing readable: a damaged file, a token that is
  // none, a file others may read) was.
  std::optional<KeptDisplayAddress> load() const;
  // Keeps `address`, the file made readable by its owner only before the token goes in.
  // False (with *error) when it cannot be written.
  bool save(const KeptDisplayAddress& address, std::string* error = nullptr) const;

  std::string path() const;

 private:
  std::string folder_;
};

}  // namespace qimu
