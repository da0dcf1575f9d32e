/*
 * Runs data through KW_AESEBuffer or KW_AESDBuffer in 1024-byte pieces, between memory and files.
 * A file read into memory has its own loop, data in memory goes through forEachPiece into a sink
 * that collects or writes, and file to file is left to KW_AESEFile and KW_AESDFile. Every route
 * must cut at the same offsets, because the block chaining restarts with each piece.
 */
#include "common/crypto/kw_aes_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/crypto/kw_aes_file.h"

namespace qimu {
namespace {

using BufferCipher = int (*)(uint8_t*, int);

BufferCipher cipherFor(bool encrypt) {
  return encrypt ? KW_AESEBuffer : KW_AESDBuffer;
}

std::optional<Data> cipherFileToData(const std::string& path, bool encrypt) {
  if (path.empty()) return std::nullopt;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  Data out;
  uint8_t buffer[kKWAESBufferSize];
  for (;;) {
    // The buffer still holds the previous piece's output. Without clearing it, a last piece of
    // 1021 bytes would have stale bytes instead of zeros in its three bytes of padding.
    std::memset(buffer, 0, sizeof buffer);
    const size_t read = std::fread(buffer, 1, kKWAESChunkSize, file);
    // Zero means either the end of the file or a read error; ferror tells them apart after the
    // loop.
    if (read == 0) break;
    const int padded = cipherFor(encrypt)(buffer, static_cast<int>(read));
    out.insert(out.end(), buffer, buffer + padded);
  }
  // A read error part-way is a failure, not a shorter result.
  const bool failed = std::ferror(file) != 0;
  // The error flag has to be read before this call, since the stream cannot be used once closed.
  std::fclose(file);
  if (failed || out.empty()) return std::nullopt;
  return out;
}

// Calls `sink` with every enciphered (or deciphered) piece of `data`, in order, until it
// answers false; answers whether every piece was taken.
template <typename Sink>
bool forEachPiece(const Data& data, bool encrypt, Sink sink) {
  uint8_t buffer[kKWAESBufferSize];
  for (size_t offset = 0; offset < data.size(); offset += kKWAESChunkSize) {
    // For 2500 bytes the pieces are 1024, 1024 and 452 long; the last pads to 456, so the output
    // has 2504 bytes.
    const size_t length = std::min(kKWAESChunkSize, data.size() - offset);
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, data.data() + offset, length);
    const int padded = cipherFor(encrypt)(buffer, static_cast<int>(length));
    if (!sink(buffer, static_cast<size_t>(padded))) return false;
  }
  return true;
}

std::optional<Data> cipherData(const Data& data, bool encrypt) {
  if (data.empty()) return std::nullopt;
  Data out;
  // Only the last piece can grow, by at most 7 bytes, so this reservation is enough for the whole
  // output.
  out.reserve(data.size() + kKWAESChunkSize);
  forEachPiece(data, encrypt, [&out](const uint8_t* piece, size_t length) {
    out.insert(out.end(), piece, piece + length);
    return true;
  });
  return out;
}

bool cipherDataToFile(const Data& data, const std::string& path, bool encrypt) {
  if (data.empty() || path.empty()) return false;
  // Deciphering cuts the file into pieces from its start, so appended output lines up with those
  // cuts only if the earlier content is a multiple of 1024 bytes long.
  FILE* file = std::fopen(path.c_str(), "a+");
  if (file == nullptr) return false;
  // Unbuffered: a refused write shows as a short write, not as a lost buffer at close.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // The first short write ends the loop; pieces written before it stay in the file.
  bool written = forEachPiece(data, encrypt, [file](const uint8_t* piece, size_t length) {
    return std::fwrite(piece, 1, length, file) == length;
  });
  if (std::fclose(file) != 0) written = false;
  if (!written) std::printf("write failed!");
  return written;
}

}  // namespace

std::optional<Data> KWAESObject::AESEncodeDataFrom(const std::string& path) {
  return cipherFileToData(path, true);
}

std::optional<Data> KWAESObject::AESDecodeDataFrom(const std::string& path) {
  return cipherFileToData(path, false);
}

std::optional<Data> KWAESObject::AESEncodeData(const Data& data) {
  return cipherData(data, true);
}

std::optional<Data> KWAESObject::AESDecodeData(const Data& data) {
  return cipherData(data, false);
}

bool KWAESObject::AESEncodeData(const Data& data, const std::string& path) {
  return cipherDataToFile(data, path, true);
}

bool KWAESObject::AESDecodeData(const Data& data, const std::string& path) {
  return cipherDataToFile(data, path, false);
}

bool KWAESObject::AESEncodeFile(const std::string& sourcePath, const std::string& targetPath) {
  if (sourcePath.empty() || targetPath.empty()) return false;
  // Both failure answers, -1 and 1, become false, and the target may by then hold part of the
  // output.
  return KW_AESEFile(sourcePath.c_str(), targetPath.c_str()) == 0;
}

bool KWAESObject::AESDecodeAESFile(const std::string& sourcePath, const std::string& targetPath) {
  if (sourcePath.empty() || targetPath.empty()) return false;
  return KW_AESDFile(sourcePath.c_str(), targetPath.c_str()) == 0;
}

}  // namespace qimu
