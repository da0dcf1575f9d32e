#pragma once
// The cipher, URL-encoding and printing operations of the data category EX (its digests and
// text forms are in the digest helpers). The AES pair with a key string is shared with the
// KWCAES256 category and declared in nsdata_kwcaes256.h.
#include <optional>
#include <string>

#include "common/crypto/nsdata_kwcaes256.h"
#include "platform/foundation/data.h"

namespace qimu {

// AES-256 (as AES256EncryptWithKey) with the program's compiled-in pass phrase.
std::optional<Data> AES256Encrypt(const Data& data);
std::optional<Data> AES256Decrypt(const Data& data);

// KWAESObject::AESEncodeData / AESDecodeData of the data (the block cipher's 1024-byte piece
// format); nullopt for empty data.
std::optional<Data> KWAESEncodeData(const Data& data);
std::optional<Data> KWAESDecodeData(const Data& data);

// Enciphers the data (AES-256 with the pass phrase when `system`, else the block cipher) and
// writes the result to path. False when enciphering gives nothing or the write fails. The
// file is replaced atomically whatever `atomically` asks: a reader never sees a part.
bool writeAESEcodeToFile(const Data& data, const std::string& path, bool atomically, bool system);

// The deciphered content of the file (AES-256 with the pass phrase when `system`, else the
// block cipher); the empty data for an empty file; nullopt when the file cannot be read or
// does not decipher. `decodeFlag` is not used.
std::optional<Data> DataFromAESEcodeFile(const std::string& path, bool decodeFlag, bool system);

// Writes the data URL-encoded into the C buffer `buffer` of `size` bytes and a terminating
// zero byte after it; answers the number of characters written. ASCII letters and digits are
// copied and a blank becomes "+", while the character and the terminator fit (else the
// encoding stops there). Every other byte becomes "%XX" (upper-case hex); when that escape
// and the terminator no longer fit, the answer is 0 and the buffer holds what was written so
// far, terminated. A buffer of no bytes is never written.
int URLEncode(const Data& data, char* buffer, int size);

// Prints every byte to standard output as "%#X " (e.g. "0XFF ", and "0 " for zero).
void print(const Data& data);
// unit 1: print; 2: every whole 16-bit unit in the machine's byte order as "%#X ", then a last
// odd byte; 4: every whole 32-bit unit likewise, then the one to three remaining bytes; any
// other unit prints nothing.
void printWithUint(const Data& data, int unit);

}  // namespace qimu
