#pragma once
// The string category filter: the text operations every part of the program uses on scraped
// and stored strings. Substring tests, clean-up of line breaks and control characters around
// scraped text, digit tests and number scanning, cookie and URL form coding, query parsing,
// digests and Base64, backslash-u unescaping, HTML clean-up by regular expressions, text
// fields between markers, and the comparison of version texts. (Splitting a text into pages
// for a font is in nsstring_filter_pages.h.)
//
// Instance operations take the receiver first; class operations take only their arguments.
// Every operation is a pure function: none changes its input, and any thread may call any of
// them. Texts are UTF-8; where characters are counted they are UTF-16 units. A text that is
// not valid UTF-8 is read with each ill-formed sequence as U+FFFD.
//
// An argument that may be absent is a std::optional; an absent argument is answered as each
// operation says (NO, nullopt or the input unchanged).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/value.h"

namespace qimu {

// ---- Tests and comparisons ----

// Whether `text` occurs in the receiver (plain, case-sensitive). NO for an empty `text`, also
// on an empty receiver.
bool isContainOfString(std::string_view self, std::string_view text);
// Whether the lower-cased receiver equals the lower-cased text; NO for an absent text.
bool isEqualToNOCASEString(std::string_view self, std::optional<std::string_view> text);
// Whether every character is one of "0123456789"; YES for the empty text.
bool isOnlyNumber(std::string_view self);
// -1, 0 or 1; 1 when the receiver is the newer version. The texts are split at the letter
// "a" (the alpha mark: "2.1a3" is base "2.1", alpha 3). The bases compare piece by piece at
// the dots as whole numbers (a missing piece counts 0, so "2.0" equals "2.0.0" and "1.9" is
// older than "1.10"); with equal bases a release is newer than an alpha, and two alphas
// compare by their alpha numbers.
int versionStringCompare(std::string_view self, std::string_view other);

// ---- Filters ----

// The receiver with every occurrence of `text` removed (unchanged for an empty text).
std::string filterStringToNull(std::string_view self, std::string_view text);
// Removes every carriage return, tab and line feed, then trims control characters (Cc, Cf),
// then white space (Zs and tab), from both ends.
std::string filterControlString(std::string_view self);
// Removes every carriage return, tab and line feed, then trims white space, then white space
// and line ends (Z categories, U+000A-U+000D, U+0085), then control characters, from both
// ends.
std::string filterAllWarningString(std::string_view self);

// ---- Numbers ----

// After filterControlString, skips every character that is not a digit (a minus sign too)
// and reads the first run of digits as a signed 64-bit number (a run too long gives the
// largest signed 64-bit value). False, with *value untouched, when there is no digit; `value`
// may be null.
bool scanToUint64(std::string_view self, uint64_t* value);
// The number scanToUint64 reads; 0 when there is none.
uint64_t uint64Value(std::string_view self);

// ---- Cookie and URL form coding (UTF-8) ----

// Percent escapes replaced, then every "+" made a space (an escaped plus becomes a space too).
// nullopt when an escape is malformed or does not decode to UTF-8.
std::optional<std::string> decodedCookieValue(std::string_view self);
// The legacy URL escaping of the text. nullopt for text that is not valid UTF-8.
std::optional<std::string> encodedCookieValue(std::string_view self);
// Every "+" made a space, then percent escapes replaced (an escaped plus stays a plus).
// nullopt when an escape is malformed or does not decode to UTF-8.
std::optional<std::string> stringByDecodingURLFormat(std::string_view self);
// Every space made "+", then the legacy URL escaping. nullopt for text that is not UTF-8.
std::optional<std::string> stringByEncodingURLFormat(std::string_view self);
// The receiver read as a query "k=v&k=v": each key (decoded with stringByDecodingURLFormat)
// maps to an array of its values in the order met. A piece without "=" is skipped, and so is
// a piece whose key or value does not decode; parts after a second "=" are ignored.
Dictionary dictionaryFromQueryComponents(std::string_view self);

// ---- Digests and Base64 (of the UTF-8 bytes) ----

// MD5 of the text up to its first NUL, as 32 lower-case hexadecimal digits.
std::string MD5String(std::string_view self);
// MD5 and SHA-1 of the whole text in lower-case hexadecimal; nullopt for text that is not
// valid UTF-8.
std::optional<std::string> hex_MD5String(std::string_view self);
std::optional<std::string> hex_SHA1String(std::string_view self);
// Base64 of the text's bytes.
std::string hex_BASE64EncodedString(std::string_view self);
// The receiver read as Base64 with the lenient rules of the data category (characters out of
// the alphabet skipped, the first "=" ends the text).
Data hex_BASE64DecodedData(std::string_view self);
// Those bytes read as UTF-8; nullopt when they are not valid UTF-8.
std::optional<std::string> hex_BASE64DecodedString(std::string_view self);

// ---- Unicode escapes ----

// Every "%u" followed by four letters or digits is first made backslash-u; then every
// backslash-u and the four characters after it become one UTF-16 unit (hexadecimal digits of
// either case; any other character counts as 0). A backslash-u with fewer than four characters
// after it is kept as it stands. Units that do not form a character (a lone surrogate) become
// U+FFFD; other characters are kept.
std::string unescapeUnicode(std::string_view self);
// The text with "%" made a double quote, backslash-u made backslash-U and double quotes
// escaped, read as a quoted property-list string (which decodes backslash escapes, "\U" with
// up to four hexadecimal digits among them); in the result, each backslash-r-backslash-n
// becomes a line feed. nullopt when the quoted form does not read (a trailing backslash).
std::optional<std::string> StringWithReplaceUnicode(std::string_view text);
// Each UTF-16 unit of the text as "%u" (percentEscapes) or backslash-u followed by the unit
// in upper-case hexadecimal padded with spaces to four places ("%4X"); nullopt for "".
std::optional<std::string> StringWithUnicodeString(std::string_view text, bool percentEscapes);

// ---- HTML clean-up (patterns match without regard to case) ----

// Every tag, from a "<" up to the next ">", replaced by one space. A "<" with no later ">"
// stays; a text without "<" is returned unchanged.
std::string StringFlattenHTML(std::string_view html);
// The opening and closing tags of that name (attributes included) removed: every match of
// "</?\s*NAME[^>]*>". The html unchanged when the tag name is absent or makes no valid
// pattern; nullopt for absent html.
std::optional<std::string> RemoveHTMLTag(std::optional<std::string_view> tagName,
                                         std::optional<std::string_view> html);
std::optional<std::string> removeHTMLTag(std::string_view self,
                                         std::optional<std::string_view> tagName);
// Every "<br...>", white space, "<br...>" replaced by "<br>"; nullopt for absent html.
std::optional<std::string> RemoveDoubleBRTagInHtml(std::optional<std::string_view> html);
std::string RemoveDoubleBRTag(std::string_view self);
// Line feeds and tabs made spaces, every ">", no-break space, "<" made "><", every two spaces
// made one (a single pass), then RemoveDoubleBRTagInHtml; nullopt for absent html.
std::optional<std::string> RemoveExtraLineBreaksInHtml(std::optional<std::string_view> html);
std::string removeExtraLineBreaks(std::string_view self);
// Disables the width of table tags: in each line matching "<table.*width(.?)['|\"].*>", as
// many characters as group 1 holds are removed from the start of that "width" ("width=" loses
// its "w"). nullopt for absent html.
std::optional<std::string> SimplifyTablesInHtml(std::optional<std::string_view> html);
std::string SimplifyTables(std::string_view self);

// ---- Text fields ----

// The text between the first occurrence of the start marker and the first occurrence of the
// end marker, markers included when `includeAll`. nullopt when a marker is absent, empty or
// not in the receiver, when the end marker begins at or before the start marker, or (without
// `includeAll`) when it begins before the start marker ends.
std::optional<std::string> subStringFrom(std::string_view self,
                                         std::optional<std::string_view> startMarker,
                                         std::optional<std::string_view> endMarker,
                                         bool includeAll);

}  // namespace qimu
