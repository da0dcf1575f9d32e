/*
 * Converts between Value trees and XML property lists. Writer walks a tree recursively, appending
 * one line per leaf or container tag, or just checking the tree when it has no output string.
 * Reading goes through libxml2: propertyListFromData parses the bytes into a document, Reader
 * turns its nodes into Values, and the document is freed afterwards. Both walkers stop at the
 * first problem and keep its description, which the public functions wrap into an Error, and both
 * hold nesting to kPropertyListMaxDepth.
 */
#include "platform/foundation/property_list.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/civil_days.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/html_escape.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kFooter = "</plist>\n";

// ---------------------------------------------------------------------------------------
// Calendar arithmetic for dates (proleptic Gregorian, UTC; the day numbers are civil_days.h's).

unsigned daysInMonth(int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// "2026-01-01T00:00:00Z"; nullopt for years outside 1...9999.
std::optional<std::string> formatDate(Date date) {
  // Fractions are dropped by rounding down, so times before 1970 land in the second that contains
  // them: -0.5 becomes -1.
  const double t = std::floor(date.timeIntervalSince1970());
  // The bounds are 0001-01-01 and 10000-01-01 at midnight UTC. Passing them also makes the cast to
  // an integer below well defined and keeps the year to four digits.
  if (!(t >= -62135596800.0 && t < 253402300800.0)) return std::nullopt;  // also NaN
  const int64_t secs = static_cast<int64_t>(t);
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  // Integer division rounds towards zero, so negative times need a remainder moved back into the
  // day. For -1, days 0 and rem -1 become days -1 and rem 86399, which is 1969-12-31T23:59:59Z.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  const CivilDate civil = civilFromDays(days);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(civil.year),
                civil.month, civil.day,
                static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60),
                static_cast<int>(rem % 60));
  return std::string(buf);
}

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction]Z".
std::optional<Date> parseDate(std::string_view s) {
  // Reads exactly len decimal digits at pos. A sign, a space or a missing character gives nullopt,
  // which is stricter than the usual conversion functions.
  auto number = [&](size_t pos, size_t len) -> std::optional<unsigned> {
    if (pos + len > s.size()) return std::nullopt;
    unsigned v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return v;
  };
  // The shortest accepted form has 20 characters, so after this test the fixed positions up to 19
  // can be read without further checks.
  if (s.size() < 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') {
    return std::nullopt;
  }
  auto y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
       se = number(17, 2);
  if (!y || !mo || !d || !h || !mi || !se) return std::nullopt;
  // The month is checked before daysInMonth is called with it, because || stops at the first true
  // term. A leap second written as 60 is refused.
  if (*y < 1 || *mo < 1 || *mo > 12 || *d < 1 || *d > daysInMonth(*y, *mo) || *h > 23 || *mi > 59 ||
      *se > 59) {
    return std::nullopt;
  }
  double fraction = 0;
  size_t pos = 19;
  if (s[pos] == '.') {
    size_t start = ++pos;
    double scale = 0.1;
    // Each digit counts a tenth of the one before it: ".25" adds 2 * 0.1 and then 5 * 0.01. A
    // point with no digit after it is refused below.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      fraction += (s[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;
  }
  // The Z must be the last character. The length is compared first, so s[pos] is not read when the
  // digits ran to the end of the text.
  if (pos + 1 != s.size() || s[pos] != 'Z') return std::nullopt;
  const int64_t days = daysFromCivil(*y, *mo, *d);
  const double secs = static_cast<double>(days * 86400 + *h * 3600 + *mi * 60 + *se) + fraction;
  return Date::fromTimeIntervalSince1970(secs);
}

// ---------------------------------------------------------------------------------------
// Text checks shared by the writer.

// Empty when the text is valid UTF-8 made only of characters XML 1.0 allows; otherwise a
// description of the first offending character.
std::string textProblem(std::string_view s) {
  // The well-formed part is scanned before the length is judged, so a forbidden character ahead of
  // a broken byte is the one reported. For the bytes 01 FF the answer names U+0001, not byte 1.
  const size_t valid = validUTF8Length(s);
  for (size_t i = 0; i < valid; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) {
      cp = c;
    } else if (c == 0xEF && s.compare(i, 3, "\xEF\xBF\xBE") == 0) {
      cp = 0xFFFE;
    } else if (c == 0xEF && s.compare(i, 3, "\xEF\xBF\xBF") == 0) {
      cp = 0xFFFF;
    } else {
      continue;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", cp);
    return std::string("holds the character ") + buf + ", which a property list cannot hold";
  }
  if (valid < s.size()) return "is not valid UTF-8 (byte " + std::to_string(valid) + ")";
  return {};
}

// ---------------------------------------------------------------------------------------
// Writer. With no output it only validates.

class Writer {
 public:
  explicit Writer(std::string* out) : out_(out) {}

  // Writes one value and, through writeArray and writeDictionary, everything below it. The depth
  // is 0 at the root and serves both as the number of tabs and as the nesting count. False means
  // that problem_ is set and that the output may end in the middle of a container.
  bool write(const Value& v, int depth) {
    switch (v.type()) {
      case Value::Type::Absent:
        return fail("is absent");
      case Value::Type::Null:
        return fail("is the null object, which a property list cannot hold");
      case Value::Type::Object:
        return fail("is an object of class " + v.object()->className() +
                    ", which a property list cannot hold");
      case Value::Type::Bool:
        return leaf(depth, v.boolValue() ? "<true/>" : "<false/>");
      case Value::Type::Int32:
      case Value::Type::Int64:
        return leaf(depth, "<integer>" + std::to_string(v.longLongValue()) + "</integer>");
      case Value::Type::Double:
        return leaf(depth, "<real>" + formatReal(v.doubleValue()) + "</real>");
      case Value::Type::String:
        return text(depth, "string", *v.string());
      case Value::Type::Data:
        // Encoding can be costly for large data and cannot fail here, so a run that only validates
        // skips it.
        return leaf(depth, out_ ? "<data>" + base64Encode(*v.data()) + "</data>" : std::string());
      case Value::Type::Date: {
        auto s = formatDate(*v.date());
        if (!s) return fail("is a date outside the years 1 to 9999");
        return leaf(depth, "<date>" + *s + "</date>");
      }
      case Value::Type::Array:
        return writeArray(*v.array(), depth);
      case Value::Type::Dictionary:
        return writeDictionary(*v.dictionary(), depth);
    }
    return fail("has an unknown kind");
  }

  const std::string& problem() const { return problem_; }

 private:
  static std::string formatReal(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buf[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // and it ignores the C locale: 0.1 is written as "0.1".
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
  }

  bool writeArray(const Array& a, int depth) {
    // Containers may stand at depths 0 to kPropertyListMaxDepth - 1. The limit also bounds the
    // recursion, and Reader applies the same test, so what is written here is not too deep to be
    // read.
    if (depth >= kPropertyListMaxDepth) return fail("nests containers too deeply");
    bool any = false;
    // Absent elements are left out, so an array holding nothing else is written in the short empty
    // form.
    for (const Value& e : a) any = any || !e.isAbsent();
    if (!any) return leaf(depth, "<array/>");
    open(depth, "<array>");
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].isAbsent()) continue;
      // The index counts skipped absent elements too, so a message points at the position in the
      // caller's array: in an array of an absent value and a bad one, the bad one is "[1]".
      path_.push_back("[" + std::to_string(i) + "]");
      if (!write(a[i], depth + 1)) return false;
      path_.pop_back();
    }
    return leaf(depth, "</array>");
  }

  bool writeDictionary(const Dictionary& d, int depth) {
    if (depth >= kPropertyListMaxDepth) return fail("nests containers too deeply");
    bool any = false;
    for (const auto& [k, v] : d) any = any || !v.isAbsent();
    if (!any) return leaf(depth, "<dict/>");
    open(depth, "<dict>");
    for (const auto& [k, v] : d) {
      if (v.isAbsent()) continue;
      // The key joins the path before it is checked, so a key with a forbidden character is
      // reported under its own entry.
      path_.push_back("." + k);
      if (!text(depth + 1, "key", k)) return false;
      if (!write(v, depth + 1)) return false;
      path_.pop_back();
    }
    return leaf(depth, "</dict>");
  }

  bool text(int depth, const char* tag, const std::string& s) {
    // The check comes ahead of the test for an output, so validation and writing refuse the same
    // texts.
    std::string problem = textProblem(s);
    if (!problem.empty()) return fail(std::string("is a text that ") + problem);
    if (!out_) return true;
    indent(depth);
    *out_ += '<';
    *out_ += tag;
    *out_ += '>';
    // A reader turns a raw carriage return into a line feed; the reference survives.
    appendEscapedMarkup(*out_, s, {.quotes = false, .carriageReturn = true});
    *out_ += "</";
    *out_ += tag;
    *out_ += ">\n";
    return true;
  }

  void indent(int depth) { out_->append(static_cast<size_t>(depth), '\t'); }

  void open(int depth, std::string_view line) {
    if (!out_) return;
    indent(depth);
    *out_ += line;
    *out_ += '\n';
  }

  // Returns true so that callers can end with it, as a written line cannot fail.
  bool leaf(int depth, std::string_view line) {
    open(depth, line);
    return true;
  }

  // Builds the message from the path as it stands at the failure, for example "The value at
  // .items[2] is a date outside the years 1 to 9999". Returning false lets callers pass the result
  // straight on.
  bool fail(const std::string& what) {
    std::string where;
    for (const auto& p : path_) where += p;
    problem_ =
        "The value " + (where.empty() ? std::string("at the root") : "at " + where) + " " + what;
    return false;
  }

  std::string* out_;
  // Steps from the root to the value being written. They are popped on success but left in place
  // after a failure, so a Writer serves for one call of write from outside.
  std::vector<std::string> path_;
  std::string problem_;
};

// ---------------------------------------------------------------------------------------
// Reader over a libxml2 tree.

bool isXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view s) { return trimAscii(s, " \t\n\r"); }

std::string nameOf(const xmlNode* n) {
  return n->name ? reinterpret_cast<const char*>(n->name) : "";
}

class Reader {
 public:
  // Accepts exactly one value element inside <plist>, with white space, comments and processing
  // instructions allowed around it. Attributes, the version among them, are not looked at.
  std::optional<Value> readRoot(const xmlNode* root) {
    if (!root) return fail(nullptr, "the document has no root element");
    if (nameOf(root) != "plist")
      return fail(root, "the root element is <" + nameOf(root) + ">, not <plist>");
    const xmlNode* only = nullptr;
    for (const xmlNode* c = root->children; c; c = c->next) {
      if (!checkIgnorable(c, "<plist>")) return std::nullopt;
      if (c->type != XML_ELEMENT_NODE) continue;
      if (only) return fail(c, "<plist> holds more than one value");
      only = c;
    }
    if (!only) return fail(root, "<plist> holds no value");
    return read(only, 0);
  }

  const std::string& problem() const { return problem_; }

 private:
  std::optional<Value> read(const xmlNode* n, int depth) {
    const std::string tag = nameOf(n);
    // Containers are handled before textContent is called, because that method refuses child
    // elements. All other tags, unknown ones included, must hold plain text to get past it.
    if (tag == "dict") return readDictionary(n, depth);
    if (tag == "array") return readArray(n, depth);
    std::string content;
    if (!textContent(n, content)) return std::nullopt;
    // A string keeps its white space exactly, while numbers and dates are trimmed first.
    if (tag == "string") return Value(std::move(content));
    if (tag == "integer") return readInteger(n, trimmed(content));
    if (tag == "real") return readReal(n, trimmed(content));
    if (tag == "true" || tag == "false") {
      if (!trimmed(content).empty()) return fail(n, "<" + tag + "> must be empty");
      return Value(tag == "true");
    }
    if (tag == "data") {
      std::string compact;
      // Base64 in property lists is often wrapped and indented, so white space is removed
      // throughout, not just at the ends.
      for (char c : content) {
        if (!isXmlSpace(c)) compact += c;
      }
      auto bytes = base64Decode(compact);
      if (!bytes) return fail(n, "<data> does not hold valid base64");
      return Value(std::move(*bytes));
    }
    if (tag == "date") {
      auto d = parseDate(trimmed(content));
      if (!d)
        return fail(n, "<date> \"" + std::string(trimmed(content)) +
                           "\" is not a date like 2026-01-01T00:00:00Z");
      return Value(*d);
    }
    if (tag == "key") return fail(n, "<key> outside a <dict>");
    return fail(n, "unknown element <" + tag + ">");
  }

  std::optional<Value> readArray(const xmlNode* n, int depth) {
    if (depth >= kPropertyListMaxDepth) return fail(n, "containers nest too deeply");
    Array a;
    for (const xmlNode* c = n->children; c; c = c->next) {
      if (!checkIgnorable(c, "<array>")) return std::nullopt;
      if (c->type != XML_ELEMENT_NODE) continue;
      auto v = read(c, depth + 1);
      if (!v) return std::nullopt;
      a.push_back(std::move(*v));
    }
    return Value(std::move(a));
  }

  std::optional<Value> readDictionary(const xmlNode* n, int depth) {
    if (depth >= kPropertyListMaxDepth) return fail(n, "containers nest too deeply");
    Dictionary d;
    std::optional<std::string> key;
    const xmlNode* keyNode = nullptr;
    for (const xmlNode* c = n->children; c; c = c->next) {
      if (!checkIgnorable(c, "<dict>")) return std::nullopt;
      if (c->type != XML_ELEMENT_NODE) continue;
      // The elements must alternate between a key and its value. An empty `key` means that a <key>
      // is due; once it is filled, the next element is read as the value and `key` is reset.
      if (!key) {
        if (nameOf(c) != "key")
          return fail(c, "<dict> holds <" + nameOf(c) + "> where a <key> belongs");
        std::string k;
        if (!textContent(c, k)) return std::nullopt;
        key = std::move(k);
        keyNode = c;
        continue;
      }
      if (nameOf(c) == "key") return fail(c, "<key> \"" + *key + "\" has no value");
      auto v = read(c, depth + 1);
      if (!v) return std::nullopt;
      d.set(*key, std::move(*v));
      key.reset();
    }
    // A key still pending after the last child has no value. Its node was kept so that the message
    // can give its line.
    if (key) return fail(keyNode, "<key> \"" + *key + "\" has no value");
    return Value(std::move(d));
  }

  // A number's text without a leading "+" (which the conversions below do not take).
  static std::optional<std::string_view> withoutPlus(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
      s.remove_prefix(1);
      // from_chars accepts a minus sign, so "+-5" would pass as -5 once the plus is gone. "+5"
      // becomes "5", and a lone "+" is refused as empty.
      if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    return s;
  }

  std::optional<Value> readInteger(const xmlNode* n, std::string_view s) {
    auto digits = withoutPlus(s);
    int64_t v = 0;
    std::from_chars_result res{};
    if (digits) res = std::from_chars(digits->data(), digits->data() + digits->size(), v);
    // The end pointer must reach the end of the text, which refuses "12x". When a number is too
    // large, from_chars still consumes its digits, so "99999999999999999999" passes this test and
    // is reported as out of range below. Testing digits first protects the dereference.
    if (!digits || res.ec == std::errc::invalid_argument ||
        res.ptr != digits->data() + digits->size()) {
      return fail(n, "<integer> \"" + std::string(s) + "\" is not a number");
    }
    if (res.ec != std::errc()) return fail(n, "<integer> " + std::string(s) + " is out of range");
    // The narrowest fitting width is chosen: 2147483647 gives a 32-bit value and 2147483648 a
    // 64-bit one. The width a number had before it was written is therefore not preserved.
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
      return Value(static_cast<int32_t>(v));
    }
    return Value(v);
  }

  std::optional<Value> readReal(const xmlNode* n, std::string_view s) {
    auto digits = withoutPlus(s);
    double v = 0;
    std::from_chars_result res{};
    // from_chars also reads "nan", "inf" and "-inf", the spellings that formatReal writes.
    if (digits) res = std::from_chars(digits->data(), digits->data() + digits->size(), v);
    if (!digits || res.ec == std::errc::invalid_argument ||
        res.ptr != digits->data() + digits->size()) {
      return fail(n, "<real> \"" + std::string(s) + "\" is not a number");
    }
    if (res.ec != std::errc()) return fail(n, "<real> " + std::string(s) + " is out of range");
    return Value(v);
  }

  // Text of a leaf element; another element or an entity reference inside is an error.
  bool textContent(const xmlNode* n, std::string& out) {
    for (const xmlNode* c = n->children; c; c = c->next) {
      switch (c->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
          if (c->content) out += reinterpret_cast<const char*>(c->content);
          break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
          break;
        case XML_ELEMENT_NODE:
          fail(c, "<" + nameOf(n) + "> holds the element <" + nameOf(c) + ">");
          return false;
        default:
          fail(c, "<" + nameOf(n) + "> holds an entity reference or other markup");
          return false;
      }
    }
    return true;
  }

  // Between the values of a container only white space, comments and elements may stand.
  bool checkIgnorable(const xmlNode* c, const char* where) {
    switch (c->type) {
      case XML_ELEMENT_NODE:
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        return true;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE: {
        // Indentation between elements arrives as text nodes, so these are let through when
        // nothing but white space is in them.
        std::string_view s = c->content ? reinterpret_cast<const char*>(c->content) : "";
        if (trimmed(s).empty()) return true;
        fail(c, std::string(where) + " holds loose text \"" +
                    std::string(trimmed(s).substr(0, 40)) + "\"");
        return false;
      }
      default:
        fail(c, std::string(where) + " holds an entity reference or other markup");
        return false;
    }
  }

  // Keeps the first problem, so a later call cannot replace the original cause. The nullopt_t
  // result converts to an empty optional of whatever type the caller returns; callers that answer
  // with a bool ignore it and return false themselves.
  std::nullopt_t fail(const xmlNode* n, const std::string& what) {
    if (problem_.empty()) {
      problem_ = what;
      if (n) {
        long line = xmlGetLineNo(n);
        // libxml2 gives no positive number when it does not know the line, and the suffix is then
        // left out.
        if (line > 0) problem_ += " (line " + std::to_string(line) + ")";
      }
    }
    return std::nullopt;
  }

  std::string problem_;
};

Error readError(const std::string& what) {
  return Error::withDescription(kPropertyListErrorDomain, kPropertyListReadCorruptError,
                                "The data is not a property list: " + what);
}

// The error belongs to the parser context, so this must run before the context is freed. Messages
// from libxml2 commonly end in a line feed, which is cut off so that the line number can follow.
std::string lastParserError(xmlParserCtxtPtr ctxt) {
  const xmlError* e = ctxt ? xmlCtxtGetLastError(ctxt) : nullptr;
  if (!e || !e->message) return "the XML does not parse";
  std::string msg = e->message;
  while (!msg.empty() && isXmlSpace(msg.back())) msg.pop_back();
  return "the XML does not parse: " + msg + " (line " + std::to_string(e->line) + ")";
}

}  // namespace

Result<Data> propertyListXMLData(const Value& value) {
  std::string out(kHeader);
  Writer writer(&out);
  // On failure the partly filled `out` is dropped, and the caller gets the error alone.
  if (!writer.write(value, 0)) {
    return Error::withDescription(kPropertyListErrorDomain, kPropertyListWriteInvalidError,
                                  writer.problem());
  }
  out += kFooter;
  return Data(out.begin(), out.end());
}

// Runs the same walk as propertyListXMLData without building the text, so the two agree on which
// values are acceptable.
Result<void> isValidPropertyList(const Value& value) {
  Writer writer(nullptr);
  if (writer.write(value, 0)) return {};
  return Error::withDescription(kPropertyListErrorDomain, kPropertyListWriteInvalidError,
                                writer.problem());
}

Result<Value> propertyListFromData(const Data& data) {
  if (data.empty()) return readError("it is empty");
  // xmlCtxtReadMemory takes the size as an int, and this test makes the cast below exact.
  if (data.size() > static_cast<size_t>(INT_MAX)) return readError("it is too large");
  // A property list never declares entities; refusing them up front keeps entity expansion
  // (and its blow-ups) out of the parser entirely.
  static constexpr std::string_view kEntityDecl = "<!ENTITY";
  std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (bytes.find(kEntityDecl) != std::string_view::npos) return readError("it declares entities");

  static std::once_flag once;
  // Sets up the library's global state once, even when several threads read their first property
  // list together.
  std::call_once(once, [] { xmlInitParser(); });
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return readError("the XML parser could not start");
  // No network, no external DTD, no entity substitution; large texts (big <data>) allowed.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    nullptr, options);
  if (!doc) {
    // The message is copied into the Error before the context that owns it is freed.
    Error error = readError(lastParserError(ctxt));
    xmlFreeParserCtxt(ctxt);
    return error;
  }
  // The document does not depend on its parser context and stays valid until xmlFreeDoc.
  xmlFreeParserCtxt(ctxt);
  Reader reader;
  std::optional<Value> result = reader.readRoot(xmlDocGetRootElement(doc));
  // Reader has copied names and texts into its own strings and Values, so neither the result nor
  // the problem refers to the freed tree.
  xmlFreeDoc(doc);
  if (!result) return readError(reader.problem());
  return std::move(*result);
}

Result<Value> propertyListFromFile(const std::string& path) {
  auto data = FileManager::defaultManager().contentsAtPath(path);
  // A failure to read the file keeps the file manager's own error and is not reported as a corrupt
  // property list.
  if (!data) return std::move(data).error();
  return propertyListFromData(*data);
}

Result<void> writePropertyListToFile(const Value& value, const std::string& path) {
  // The whole text is built before the file is touched, so a value that cannot be written leaves
  // an existing file as it was.
  auto data = propertyListXMLData(value);
  if (!data) return std::move(data).error();
  return FileManager::defaultManager().writeFileAtomically(path, *data);
}

}  // namespace qimu
