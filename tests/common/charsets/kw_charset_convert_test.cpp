/*
 * Checks conversion between UTF-8 text and Chinese or Latin-1 bytes, along with the charset names,
 * page declarations, XML headers and URL escapes that go with it. Most tests walk a table of
 * cases; the decoders are reached by label through a shared table, so the same bytes can be put to
 * several of them. Expected answers are literals, a pair of fixture pages holding the same text,
 * or the output of iconv. For a decoder, nullopt means the input was refused, while an engaged
 * empty string is a valid answer. A test that looks at the log creates its LogCapture before the
 * calls it watches and clears it between steps, so that older lines do not count.
 */
#include "common/charsets/kw_charset_convert.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/app/utility.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/ui/ui_device.h"

namespace qimu {
namespace {

using std::nullopt;
using std::optional;
using std::string;
using Convert = KWCharsetConvert;

// A file that cannot be opened records a failure and still yields empty Data, because ASSERT
// macros cannot be used in a function that returns a value. Callers that depend on the content
// therefore assert its size themselves.
Data readFixture(const string& name) {
  // Binary mode keeps line ends untranslated on every platform, which a byte-for-byte comparison
  // needs.
  std::ifstream in(QIMU_FIXTURES_DIR + "/charset/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes ints so that loop variables and literals such as 0xD6 can stand in braces without a
// narrowing error. The cast keeps the low eight bits, so values should lie in 0..255.
Data bytes(std::initializer_list<int> values) {
  Data out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

Data concat(const Data& a, const Data& b) {
  Data out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

using Decoder = std::function<optional<string>(const Convert::Bytes&)>;

// The name is both the trace label and the lookup key of decoderNamed, matched exactly and with
// case. It is not passed to the converter.
struct NamedDecoder {
  const char* name;
  Decoder decode;
};

// Labels follow what a decoder accepts rather than its function name: UTF8FromGB2312Data also
// reads four-byte forms and so stands as GB18030, while the strict GB 2312 reader is EUC-CN. The
// static table is built on the first call and the reference stays valid afterwards.
const std::vector<NamedDecoder>& decoders() {
  static const std::vector<NamedDecoder> all = {
      {"CP936", Convert::UTF8FromSimplifGBKData},
      {"GB18030", Convert::UTF8FromGB2312Data},
      {"GBK", Convert::UTF8FromGBKData},
      {"UTF-8", Convert::stringFromUTF8Data},
      {"EUC-CN", Convert::UTF8FromEUC_CNGB2312Data},
      {"Big5", Convert::UTF8FromBig5Data},
      {"Latin-1", Convert::stringFrom88591Data},
  };
  return all;
}

Decoder decoderNamed(const string& name) {
  for (const auto& d : decoders()) {
    if (name == d.name) return d.decode;
  }
  ADD_FAILURE() << "no decoder " << name;
  return [](const Convert::Bytes&) { return optional<string>(); };
}

// ---- Decoders ----

// The GBK page was made from the UTF-8 one by `iconv -f UTF-8 -t GBK`; it holds characters
// outside GB 2312 (喆, 堃, 镕 and traditional forms) and full-width punctuation.
TEST(KWCharsetConvertTest, GbkPageDecodesToItsUtf8OriginalByteForByte) {
  const Data gbk = readFixture("page.gbk.html");
  const Data utf8 = readFixture("page.utf8.html");
  // Two empty pages would agree with each other, so the comparisons below mean something only with
  // real content.
  ASSERT_FALSE(gbk.empty());
  const string original = stringFromData(utf8);

  for (const char* name : {"GBK", "GB18030", "CP936"}) {
    SCOPED_TRACE(name);
    const auto text = decoderNamed(name)(gbk);
    // Stops the test before the dereference below, which is undefined on an empty optional.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, original);
  }
  // GB 2312 has no form for some of its characters, and the bytes are not UTF-8.
  EXPECT_EQ(Convert::UTF8FromEUC_CNGB2312Data(gbk), nullopt);
  EXPECT_EQ(Convert::stringFromUTF8Data(gbk), nullopt);
  EXPECT_EQ(Convert::stringFromUTF8Data(utf8), original);
  EXPECT_EQ(Convert::IANANameFromScanHTMLData(gbk), "gbk");
}

// The C library's converter, which refuses invalid input, as the reference reading.
optional<string> referenceDecode(const char* charset, const Data& input) {
  // iconv_open takes the target first and the source second. It answers -1 for a charset the
  // platform does not know, which reads here as nullopt, just like refused input.
  iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullopt;
  // Four bytes is the longest UTF-8 form, so this leaves room for one character per input byte and
  // a little more. If the buffer ran out, iconv would also answer -1 and good input would look
  // refused.
  string out(input.size() * 4 + 8, '\0');
  // iconv wants a non-const input pointer, so it works on a copy.
  Data in = input;
  char* inPtr = reinterpret_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  // Advances both pointers and lowers both counts as it goes. Invalid or cut input gives -1.
  const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  // Closed before the result is examined, so the failing path releases the descriptor too.
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) return nullopt;
  // Keeps only what was written: for D6 D0 the buffer has 16 bytes, 13 remain unused, and the 3
  // bytes of 中 are left.
  out.resize(out.size() - outLeft);
  return out;
}

bool isPrivateUse(const string& utf8) {
  // U+E000..U+F8FF in UTF-8: EE 80 80 .. EF A3 BF.
  if (utf8.size() != 3) return false;
  // Plain char may be signed, in which case the byte 0xEE would be negative and never equal 0xEE.
  const auto lead = static_cast<uint8_t>(utf8[0]);
  const auto second = static_cast<uint8_t>(utf8[1]);
  // Lead EE covers U+E000..U+EFFF in full. Under lead EF the range ends with second byte A3, so EF
  // A3 BF (U+F8FF) passes and EF A4 80 (U+F900) does not.
  return lead == 0xEE || (lead == 0xEF && second <= 0xA3);
}

// Every character of the two-byte space that the reference reads comes out the same. (The
// user-defined rows, which the reference refuses, read as private-use characters; GB 18030 is
// read with its 2000 table, whose private-use characters later editions gave real ones.)
TEST(KWCharsetConvertTest, TwoByteSpaceMatchesTheReferenceDecoder) {
  struct Case {
    const char* decoder;
    const char* reference;
    bool privateUseForLaterCharacters;
  } cases[] = {
      {"GBK", "GBK", false},
      {"CP936", "GBK", false},
      {"GB18030", "GB18030", true},
  };
  // Probes with one common character, and skips instead of failing where iconv has no GBK table.
  if (!referenceDecode("GBK", bytes({0xD6, 0xD0}))) GTEST_SKIP() << "no reference converter";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decoder);
    const Decoder decode = decoderNamed(c.decoder);
    int compared = 0;
    int mismatches = 0;
    // 126 lead bytes by 191 trail bytes make 24066 pairs. Those the reference refuses are skipped,
    // so this test says nothing about them.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        const Data pair = bytes({lead, trail});
        const auto expected = referenceDecode(c.reference, pair);
        if (!expected) continue;
        ++compared;
        const auto actual = decode(pair);
        // The expected value is engaged here, so a decoder that answers nullopt counts as a
        // mismatch. For GB18030 any private-use character is let through, whichever character the
        // reference gave.
        const bool same = actual == expected ||
                          (c.privateUseForLaterCharacters && actual && isPrivateUse(*actual));
        // The short circuit raises the count only for a mismatch. All are counted, but just the
        // first five are printed, to keep a broken table from flooding the output.
        if (!same && ++mismatches <= 5) {
          ADD_FAILURE() << std::hex << lead << " " << trail << ": " << expected.value_or("-")
                        << " vs " << actual.value_or("(nothing)");
        }
      }
    }
    // Guards against an empty pass: if the platform lacked the GB18030 reference, which the probe
    // above does not test, every pair would be skipped and zero mismatches would prove nothing.
    EXPECT_GT(compared, 21000);
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(KWCharsetConvertTest, OneBadSequenceRejectsTheWholePage) {
  const Data page = readFixture("page.gbk.html");
  // The iterators below reach 100 bytes into the page, which is undefined on a shorter one.
  ASSERT_GT(page.size(), 100u);
  const Data head(page.begin(), page.begin() + 100);
  const Data tail(page.begin() + 100, page.end());
  struct Case {
    const char* what;
    Data page;
  } cases[] = {
      {"lone lead byte at the end", concat(page, bytes({0x81}))},
      {"lead byte before ASCII", concat(concat(head, bytes({0x81, 0x20})), tail)},
      {"0xFF in the middle", concat(concat(head, bytes({0xFF})), tail)},
      {"lead byte before a line end", concat(concat(head, bytes({0xB0, 0x0A})), tail)},
  };
  // Each decoder has to give up the whole page; neither the good part before the bad bytes nor a
  // replacement character will do. 0x20 and 0x0A cannot complete a pair, since trail bytes start
  // at 0x40.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Convert::UTF8FromGBKData(c.page), nullopt);
    EXPECT_EQ(Convert::UTF8FromGB2312Data(c.page), nullopt);
    EXPECT_EQ(Convert::UTF8FromSimplifGBKData(c.page), nullopt);
  }
}

// Some byte strings recur under different labels to show where the encodings part. 95 32 82 36 is
// one character in GB18030 but refused by GBK, whose trail bytes cannot be as low as 0x32; 86 B4
// is 喆 in GBK and CP936 but refused by EUC-CN.
TEST(KWCharsetConvertTest, EachDecoderReadsItsOwnEncodingOnly) {
  struct Case {
    const char* decoder;
    Data input;
    optional<string> expected;
  } cases[] = {
      // GB 18030: two- and four-byte forms.
      {"GB18030", bytes({0xD6, 0xD0, 0xCE, 0xC4}), "中文"},
      {"GB18030", bytes({0x95, 0x32, 0x82, 0x36}), "𠀀"},
      {"GB18030", bytes({0xA2, 0xE3}), "€"},
      {"GB18030", bytes({0x95, 0x32, 0x82}), nullopt},
      // GBK: characters outside GB 2312, but no four-byte forms.
      {"GBK", bytes({0x86, 0xB4}), "喆"},
      {"GBK", bytes({0x95, 0x32, 0x82, 0x36}), nullopt},
      {"CP936", bytes({0x86, 0xB4, 0x41}), "喆A"},
      {"CP936", bytes({0x80}), "€"},
      // EUC-CN: GB 2312 only.
      {"EUC-CN", bytes({0xD6, 0xD0, 0xCE, 0xC4}), "中文"},
      {"EUC-CN", bytes({0x86, 0xB4}), nullopt},
      {"EUC-CN", bytes({0x81, 0x40}), nullopt},
      // Big5.
      {"Big5", bytes({0xA4, 0xA4, 0xA4, 0xE5}), "中文"},
      {"Big5", bytes({0xA4}), nullopt},
      // UTF-8: truncated, overlong and surrogate forms are refused.
      {"UTF-8", bytes({0xE4, 0xB8, 0xAD}), "中"},
      {"UTF-8", bytes({0xE4, 0xB8}), nullopt},
      {"UTF-8", bytes({0xC0, 0x80}), nullopt},
      {"UTF-8", bytes({0xED, 0xA0, 0x80}), nullopt},
      // Latin-1 reads every byte.
      {"Latin-1", bytes({0x63, 0x61, 0x66, 0xE9, 0xFF}), "café\u00FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(string(c.decoder) + " " + std::to_string(c.input.size()) + " bytes");
    EXPECT_EQ(decoderNamed(c.decoder)(c.input), c.expected);
  }
}

TEST(KWCharsetConvertTest, EmptyAndAbsentBytes) {
  for (const auto& d : decoders()) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(d.decode(Data()), "");
    // Pure ASCII reads the same in every listed encoding.
    EXPECT_EQ(d.decode(bytes({'a', '<', '/', '>'})), "a</>");
    // Only the CP936 and Big5 decoders take absent bytes as empty ones.
    const bool absentIsEmpty = string(d.name) == "CP936" || string(d.name) == "Big5";
    // The explicit optional gives both arms of the conditional a common type; a bare "" and
    // nullopt have none.
    EXPECT_EQ(d.decode(nullopt), absentIsEmpty ? optional<string>("") : nullopt);
  }
}

// ---- Generic conversion and names ----

TEST(KWCharsetConvertTest, ConvertDataLogsFailureAndHonoursAByteOrderMarkOnRequest) {
  LogCapture log;
  EXPECT_EQ(Convert::ConvertData(bytes({0xA4}), kCFStringEncodingBig5_E, false), nullopt);
  EXPECT_TRUE(log.contains("create CFStringRef fail"));
  // Drops the expected failure line, so the final check covers only the successful conversions
  // that follow.
  log.clear();

  // UTF-16 with a big-endian mark; without a mark the external form reads big-endian.
  EXPECT_EQ(Convert::ConvertData(bytes({0xFE, 0xFF, 0x00, 0x41}), kCFStringEncodingUnicode, true),
            "A");
  EXPECT_EQ(Convert::ConvertData(bytes({0x00, 0x41}), kCFStringEncodingUnicode, true), "A");
  // Absent bytes convert to an empty string here and, as the next check shows, are not logged as a
  // failure.
  EXPECT_EQ(Convert::ConvertData(nullopt, kCFStringEncodingUTF8, false), "");
  EXPECT_TRUE(log.lines().empty());
}

// Lookup ignores case, as the two spellings of utf-8 show. Encodings without an NS constant in
// this table are written as numbers with the high bit set, and the same number leads back to a
// name further down.
TEST(KWCharsetConvertTest, CharsetNamesAndEncodingValues) {
  struct Case {
    const char* name;
    CFStringEncoding cf;
    NSStringEncoding ns;
  } cases[] = {
      {"gbk", kCFStringEncodingGBK_95, 0x80000631},
      {"GB2312", kCFStringEncodingEUC_CN, 0x80000930},
      {"gb18030", kCFStringEncodingGB_18030_2000, 0x80000632},
      {"Big5", kCFStringEncodingBig5, 0x80000A03},
      {"utf-8", kCFStringEncodingUTF8, NSUTF8StringEncoding},
      {"UTF-8", kCFStringEncodingUTF8, NSUTF8StringEncoding},
      {"iso-8859-1", kCFStringEncodingISOLatin1, NSISOLatin1StringEncoding},
  };
  LogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert::KWCFEncodingValueFromName(c.name), c.cf);
    EXPECT_EQ(Convert::KWNSEncodingValueFromName(c.name), c.ns);
  }
  EXPECT_TRUE(log.lines().empty());

  // The way back yields one fixed spelling per encoding, whatever was looked up: "gbk" leads to
  // kCFStringEncodingGBK_95, which leads to "GBK". An unknown value gives nullopt.
  struct NameCase {
    CFStringEncoding cf;
    optional<string> name;
  } names[] = {
      {kCFStringEncodingGBK_95, "GBK"},
      {kCFStringEncodingGB_18030_2000, "GB18030"},
      {kCFStringEncodingEUC_CN, "GB2312"},
      {kCFStringEncodingUTF8, "UTF-8"},
      {kCFStringEncodingISOLatin1, "ISO-8859-1"},
      // No IANA name: the display name.
      {kCFStringEncodingBig5_E, "Traditional Chinese (Big 5-E)"},
      {0x7777, nullopt},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.cf);
    EXPECT_EQ(Convert::KWCFEncodeNameFrom(c.cf), c.name);
  }
  EXPECT_EQ(Convert::KWNSEncodeNameFrom(NSUTF8StringEncoding), "UTF-8");
  EXPECT_EQ(Convert::KWNSEncodeNameFrom(0x80000631), "GBK");
  EXPECT_EQ(Convert::defaultHTMLDecodeNSStringEncoding(), NSISOLatin1StringEncoding);
}

TEST(KWCharsetConvertTest, UnknownCharsetNameIsLoggedOnceAndDecodesNothing) {
  LogCapture log;
  EXPECT_EQ(Convert::KWCFEncodingValueFromName("x-no-such-charset"), kCFStringEncodingInvalidId);
  // Comparing the whole list, not just searching it, is what proves the line was written exactly
  // once.
  EXPECT_EQ(log.lines(), std::vector<string>{"无效编码"});
  log.clear();
  EXPECT_EQ(Convert::KWUTF8FromData(bytes({'a'}), "x-no-such-charset"), nullopt);
  // KWUTF8FromData must stop after the failed lookup; a second line from an attempted conversion
  // would break this check.
  EXPECT_EQ(log.lines(), std::vector<string>{"无效编码"});

  EXPECT_EQ(Convert::KWUTF8FromData(bytes({0xD6, 0xD0}), "gb2312"), "中");
  EXPECT_EQ(Convert::KWUTF8FromData(bytes({0xA4, 0xA4}), "big5"), "中");
}

// The result is UTF-8 text again, not GBK bytes, which is why it can be compared with the input
// literal.
TEST(KWCharsetConvertTest, Cp936RoundTrip) {
  EXPECT_EQ(Convert::stringGBKFromUTF8("中文 abc 喆"), "中文 abc 喆");
  // Empty input and text that cannot be represented give the same answer, so a caller that must
  // tell them apart has to look at its input.
  EXPECT_EQ(Convert::stringGBKFromUTF8(""), "");
  // No code page 936 form: the whole answer is empty.
  EXPECT_EQ(Convert::stringGBKFromUTF8("中文😀"), "");
  EXPECT_EQ(Convert::stringGBKFromUTF8("𠀀"), "");
}

// ---- Declared charsets ----

TEST(KWCharsetConvertTest, SniffsTheDeclaredCharset) {
  // The cases pin down the accepted form: a name of two to nine characters after a lower-case
  // "charset=" inside a meta tag, or in an XML declaration. "windows-9" has nine and is found,
  // "iso-8859-1" has ten and is not. The name comes back in the page's own spelling.
  struct Case {
    const char* what;
    string page;
    optional<string> expected;
  } cases[] = {
      {"unquoted meta",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />",
       "gb2312"},
      {"quoted value, found by the second pattern", "<head><meta charset=\"UTF-8\"></head>",
       "UTF-8"},
      {"xml declaration only", "<?xml version=\"1.0\" encoding=\"GBK\"?><root/>", "GBK"},
      {"name of ten characters", "<meta content=\"text/html; charset=iso-8859-1\">", nullopt},
      {"upper-case attribute", "<meta content=\"text/html; CHARSET=gbk\">", nullopt},
      {"one character", "<meta charset=x>", nullopt},
      {"nine characters", "<meta charset=windows-9>", "windows-9"},
      {"case kept", "<meta content=\"text/html; charset=GBK\">", "GBK"},
      {"meta without charset first",
       "<meta name=\"keywords\" content=\"a\"><meta content=\"text/html; charset=big5\">", "big5"},
      {"unquoted wins over a later xml declaration",
       "<meta content=\"charset=gbk\"><?xml version=\"1.0\" encoding=\"UTF-8\"?>", "gbk"},
      {"single quotes are not read", "<meta charset='gbk'>", nullopt},
      {"no declaration", "<html><body>charset=gbk</body></html>", nullopt},
      {"empty page", "", nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Sniffing works on raw bytes, since the encoding is not yet known at that point.
    EXPECT_EQ(Convert::IANANameFromScanHTMLData(dataFromString(c.page)), c.expected);
  }
  EXPECT_EQ(Convert::IANANameFromScanHTMLData(nullopt), nullopt);
}

TEST(KWCharsetConvertTest, SniffingReadsDeclarationsAmongBytesOfAnyEncoding) {
  // Bytes that are neither UTF-8 nor GBK around the declaration do not hide it.
  const Data page = concat(concat(bytes({0xFF, 0xFE, 0x81, 0xC0}),
                                  dataFromString("<meta content=\"text/html; charset=gbk\">")),
                           bytes({0xD6, 0xD0, 0xFF}));
  // FF FE at the start is also the UTF-16 little-endian mark, yet the declaration is still read as
  // single bytes.
  EXPECT_EQ(Convert::IANANameFromScanHTMLData(page), "gbk");
}

// Only the header text changes; the rest is taken as UTF-8 already. Each line with a header is
// handled separately, and markup between the header and a later "?>" on the same line is lost with
// it, as <x> is in the third case.
TEST(KWCharsetConvertTest, XmlHeaderIsReplacedByAUtf8One) {
  const string utf8Header = "<?xml version='1.0' encoding='utf-8' ?>";
  struct Case {
    string text, expected;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"GBK\"?>\n<root>中</root>",
       utf8Header + "\n<root>中</root>"},
      {"<?XML VERSION=\"1.0\" ENCODING=\"GBK\"?><r/>", utf8Header + "<r/>"},
      // Greedy: to the last "?>" of the line, never beyond its end.
      {"<?xml a?><x>?>\n<y>?>", utf8Header + "\n<y>?>"},
      {"<?xml a?>\n<?xml b?>", utf8Header + "\n" + utf8Header},
      {"<root/>", "<root/>"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Convert::UTF8XMLStringReplacingXMLHeader(c.text), c.expected);
  }
}

TEST(KWCharsetConvertTest, XmlHeaderOnOlderSystemsIsCaseSensitiveAndLogged) {
  DeviceProfile old;
  old.systemVersion = "3.1";
  {
    AppContext run;  // a new process on the older system
    UIDevice::setCurrent(old);
    // Declared last in the block, so it is destroyed first, before the context it was created
    // under.
    LogCapture log;
    EXPECT_EQ(Convert::UTF8XMLStringReplacingXMLHeader("<?xml v?><r/>"),
              "<?xml version='1.0' encoding='utf-8' ?><r/>");
    // The upper-case header comes back untouched, whereas the previous test, which sets no older
    // version, has it replaced.
    EXPECT_EQ(Convert::UTF8XMLStringReplacingXMLHeader("<?XML v?><r/>"), "<?XML v?><r/>");
    EXPECT_TRUE(log.contains("replaced string: '<?xml version='1.0' encoding='utf-8' ?><r/>'"));
  }
}

// ---- URL texts ----

TEST(KWCharsetConvertTest, UrlEscapingPerByteOfTheEncodedForm) {
  // Each row is run in both directions. 中 takes three escapes in UTF-8 and two in the GB form, so
  // unescaping has to gather the bytes before it can decode a character. The functions named
  // GB2312 handle GB 18030, as the four-byte row shows.
  struct Case {
    string text, utf8, gb;
  } cases[] = {
      {"中文", "%E4%B8%AD%E6%96%87", "%D6%D0%CE%C4"},
      // Reserved characters stay; a blank, quotes and percent are escaped.
      {"a b&c=d+e/f?g:h", "a%20b&c=d+e/f?g:h", "a%20b&c=d+e/f?g:h"},
      {"100%\"", "100%25%22", "100%25%22"},
      // Every byte of a four-byte form is escaped, digits too.
      {"𠀀", "%F0%A0%80%80", "%95%32%82%36"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Convert::encodeStringFromUTF8URLString(c.text), c.utf8);
    EXPECT_EQ(Convert::encodeStringFromGB2312URLString(c.text), c.gb);
    EXPECT_EQ(Convert::stringFromUTF8URLdecode(c.utf8), c.text);
    EXPECT_EQ(Convert::stringFromGB2312URLdecode(c.gb), c.text);
  }
  // Absent text stays absent in all four functions, while the empty row above gives an empty
  // string.
  EXPECT_EQ(Convert::encodeStringFromUTF8URLString(nullopt), nullopt);
  EXPECT_EQ(Convert::encodeStringFromGB2312URLString(nullopt), nullopt);
  EXPECT_EQ(Convert::stringFromUTF8URLdecode(nullopt), nullopt);
  EXPECT_EQ(Convert::stringFromGB2312URLdecode(nullopt), nullopt);
}

TEST(KWCharsetConvertTest, UrlUnescapingRefusesBytesInvalidInTheEncoding) {
  // GB 18030 bytes are not UTF-8, and a cut GB 18030 form is not GB 18030.
  EXPECT_EQ(Convert::stringFromUTF8URLdecode("q=%D6%D0"), nullopt);
  // The readable "q=" is not returned on its own; one cut character refuses the whole text.
  EXPECT_EQ(Convert::stringFromGB2312URLdecode("q=%D6"), nullopt);
  EXPECT_EQ(Convert::stringFromGB2312URLdecode("q=%D6%D0&p=1"), "q=中&p=1");
  // A plus sign is kept as it is and not read as a blank, so "+" and "%2B" both end up as "+".
  EXPECT_EQ(Convert::stringFromUTF8URLdecode("a+b%2Bc"), "a+b+c");
}

}  // namespace
}  // namespace qimu
