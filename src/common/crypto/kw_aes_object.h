#pragma once
// Data and files enciphered with the block cipher's file module (kw_aes_file.h): the input is
// cut into pieces of 1024 bytes, each enciphered separately and padded with zero bytes to a
// multiple of 8, the outputs concatenated. The data and the file functions use the same
// format, so their results are interchangeable; deciphered output keeps the zero padding of
// the last piece. An empty path or empty data gives nullopt / false.
#include <optional>
#include <string>

#include "platform/foundation/data.h"

namespace qimu {

class KWAESObject {
 public:
  // The file's content enciphered; nullopt when it cannot be opened or read, or is empty.
  static std::optional<Data> AESEncodeDataFrom(const std::string& path);
  static std::optional<Data> AESDecodeDataFrom(const std::string& path);

  // The data enciphered; nullopt for empty data.
  static std::optional<Data> AESEncodeData(const Data& data);
  static std::optional<Data> AESDecodeData(const Data& data);

  // APPENDS the enciphered data to the file (an existing file keeps its content). False for
  // empty data, a file that cannot be opened, or a short write ("write failed!" is printed).
  static bool AESEncodeData(const Data& data, const std::string& path);
  static bool AESDecodeData(const Data& data, const std::string& path);

  // KW_AESEFile / KW_AESDFile of the two paths (the target is appended to); true exactly when
  // the whole source was processed. False when either path is empty.
  static bool AESEncodeFile(const std::string& sourcePath, const std::string& targetPath);
  static bool AESDecodeAESFile(const std::string& sourcePath, const std::string& targetPath);
};

}  // namespace qimu
