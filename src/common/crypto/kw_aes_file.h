#pragma once
// The file module of the block cipher (cipher64.h), despite its name not AES: in-memory and
// file-to-file encipherment with the module's own compiled-in 7-byte key.
//
// Files are processed in chunks of 1024 bytes, each one a separate cipher call (so the block
// chaining restarts at every chunk) padded with zero bytes to a multiple of 8. Deciphering
// reads the same chunks and keeps the zero padding of the last one. Data enciphered with the
// buffer functions chunk by chunk and files enciphered here are interchangeable.
#include <cstddef>
#include <cstdint>

namespace qimu {

inline constexpr size_t kKWAESChunkSize = 1024;
// The stack buffer a chunk is read into (it holds the chunk and its padding).
inline constexpr size_t kKWAESBufferSize = 2048;

// Enciphers `length` bytes in place with the module key and answers the padded length. The
// buffer must hold the padded length, zero-filled beyond the data. A length below 1 does
// nothing and answers 0.
int KW_AESEBuffer(uint8_t* buffer, int length);
// The same, deciphering.
int KW_AESDBuffer(uint8_t* buffer, int length);

// Enciphers the file at srcPath and APPENDS the result to the file at tagPath (an existing
// target keeps its content). Answers -1 when the source or the target cannot be opened, or
// the source cannot be read; 0 when the whole source was processed; 1 when the target took
// fewer bytes than written to it ("write failed!" is printed to standard output). Paths must
// not be null.
int KW_AESEFile(const char* srcPath, const char* tagPath);
// The same, deciphering.
int KW_AESDFile(const char* srcPath, const char* tagPath);

}  // namespace qimu
