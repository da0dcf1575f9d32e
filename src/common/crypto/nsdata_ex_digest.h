#pragma once
// The digest and text forms of the data category EX: MD5 and SHA-1 digests, hexadecimal text
// of bytes, and Base64 text with its own lenient decoding. (The category's ciphers, URL
// encoding and printing are in nsdata_ex_cipher.h.)
//
// Every operation is a pure function of the receiver's bytes; any thread may call them.
#include <string>
#include <string_view>

#include "platform/foundation/data.h"

namespace qimu {

// The 16-byte MD5 and 20-byte SHA-1 digests of the bytes.
Data md5Digest(const Data& self);
Data sha1Digest(const Data& self);

// The MD5 digest as 32 lower-case hexadecimal digits.
std::string md5DigestString(const Data& self);

// Every byte as two lower-case hexadecimal digits, in order (0x0A 0xFF gives "0aff").
std::string hexStringValue(const Data& self);
// Every byte in lower-case hexadecimal without a leading zero (0x0A 0xFF gives "aff").
std::string normalStringValue(const Data& self);

// Standard Base64 ("+/" alphabet) with "=" padding and no line breaks; "" for empty data.
std::string base64Encoded(const Data& self);

// The receiver's bytes read as Base64 text, leniently: bytes outside the alphabet (blanks,
// line ends ...) are skipped; every four alphabet characters give three bytes; the first "="
// ends the decoding, and a group of two or three characters collected before it gives one or
// two more bytes. A last group that is neither complete nor followed by "=" is dropped. Never
// fails: text without any whole group gives empty data.
Data base64Decoded(const Data& self);
// The same over the bytes of a text.
Data base64Decoded(std::string_view text);

}  // namespace qimu
