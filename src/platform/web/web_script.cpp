/*
 * Runs a small set of script statements against a WebDocument, without a script engine. The source
 * is first cut into tokens as a whole; the Evaluator then walks them once, left to right, carrying
 * out each step as it reads it, so no syntax tree exists. Member reads go through get, writes
 * through set and calls through call, which act on the document and on the scroller, geometry and
 * navigation callback of the environment. Two exceptions end a run early: Unknown is logged,
 * ScriptError is not, and both answer "". Edits made by earlier statements stay in either case.
 */
#include "platform/web/web_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/string_encoding.h"
#include "platform/foundation/ustring.h"
#include "platform/foundation/utf8_append.h"

namespace qimu {

namespace {

// ---- Tokens ----

struct Token {
  // An End token closes each list, which lets peek() index without a bounds check: primary() is
  // the one place that steps past it, and it throws right after.
  enum Kind { Ident, String, Number, Punct, End } kind = End;
  std::string text;  // identifier, decoded string, punctuation
  // Never negative: the tokenizer gives '-' as punctuation and expression() applies it.
  double number = 0;
};

// A statement outside the set: the evaluation stops.
struct Unknown {
  // Goes into the log line in parentheses, so it reads as a fragment, not a sentence.
  std::string why;
};

// A statement of the set that fails as the page's script would (a member of null, say): the
// evaluation stops and answers "", with nothing logged.
struct ScriptError {};

// Reads a string literal starting at s[i] (a quote); advances i past it.
std::optional<std::string> readLiteral(std::string_view s, size_t& i) {
  // The caller must have checked that s[i] is a quote, which is taken here unseen. On failure i is
  // left somewhere inside the literal, so a caller has to give up rather than read on from it.
  const char quote = s[i++];
  std::string out;
  // A pending high surrogate of a "\uD83D\uDE00" pair.
  uint32_t high = 0;
  // A lone surrogate has no valid UTF-8 form, so a high half that is not joined to a low one is
  // written as U+FFFD. Zero can mark "none pending" because no surrogate has that value.
  auto flushHigh = [&] {
    if (high) appendUtf8(out, 0xFFFD);
    high = 0;
  };
  while (i < s.size()) {
    char c = s[i++];
    if (c == quote) {
      flushHigh();
      return out;
    }
    if (c == '\n' || c == '\r') return std::nullopt;  // a line break ends no literal
    if (c != '\\') {
      flushHigh();
      // The plain run up to the next quote, escape or line break, at once.
      size_t end = i;
      while (end < s.size() && s[end] != quote && s[end] != '\\' && s[end] != '\n' &&
             s[end] != '\r') {
        ++end;
      }
      // c was already consumed, so it is added by itself and the run is copied from i on.
      out += c;
      out.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    if (i >= s.size()) return std::nullopt;
    char e = s[i++];
    uint32_t cp = 0;
    bool isCodePoint = false;
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '0':
        // A digit after \0 would make it an old octal escape, which is refused rather than read as
        // a zero byte followed by a digit.
        if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        out += '\0';
        break;
      case '\r':
        // A backslash before CR LF continues one line, so both bytes are swallowed; otherwise the
        // LF left over would end the literal as a raw line break.
        if (i < s.size() && s[i] == '\n') ++i;
        break;  // a continued line
      case '\n': break;
      case 'x': {
        // Both digits must be present before they are read. For \x41 the result is 4 * 16 + 1 =
        // 65, the letter A.
        if (i + 2 > s.size()) return std::nullopt;
        int a = hexValue(s[i]), b = hexValue(s[i + 1]);
        if (a < 0 || b < 0) return std::nullopt;
        i += 2;
        cp = static_cast<uint32_t>(a * 16 + b);
        isCodePoint = true;
        break;
      }
      case 'u': {
        if (i < s.size() && s[i] == '{') {
          size_t close = s.find('}', i);
          // Accepts one to six digits between the braces: for {1F600} close - i is 6, and 7 is the
          // limit. Six hex digits cannot overflow cp, so the range check can wait until after the
          // loop.
          if (close == std::string_view::npos || close == i + 1 || close - i > 7) return std::nullopt;
          for (size_t k = i + 1; k < close; ++k) {
            int h = hexValue(s[k]);
            if (h < 0) return std::nullopt;
            cp = cp * 16 + static_cast<uint32_t>(h);
          }
          if (cp > 0x10FFFF) return std::nullopt;
          i = close + 1;
        } else {
          if (i + 4 > s.size()) return std::nullopt;
          for (size_t k = i; k < i + 4; ++k) {
            int h = hexValue(s[k]);
            if (h < 0) return std::nullopt;
            cp = cp * 16 + static_cast<uint32_t>(h);
          }
          i += 4;
        }
        isCodePoint = true;
        break;
      }
      default:
        // Any other escaped character stands for itself (\' \" \\ \/ ...).
        flushHigh();
        out += e;
        break;
    }
    if (!isCodePoint) continue;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // Two high halves in a row: the earlier one can no longer be completed and is written as
      // U+FFFD before the new one becomes pending.
      flushHigh();
      high = cp;
      continue;
    }
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      if (high) {
        // Joins the halves into one code point: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600, written as one four-byte sequence instead of two broken ones.
        appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00));
        high = 0;
      } else {
        appendUtf8(out, 0xFFFD);
      }
      continue;
    }
    flushHigh();
    appendUtf8(out, cp);
  }
  // The input ended before the closing quote.
  return std::nullopt;
}

// Runs to the end before any statement is carried out, so a character outside the set, even in the
// last statement, keeps the earlier ones from taking effect.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '"' || c == '\'') {
      auto text = readLiteral(s, i);
      if (!text) throw Unknown{"a string that does not end"};
      out.push_back({Token::String, std::move(*text), 0});
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() &&
                                   std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t start = i;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      // The loops above gather digits and dots loosely and leave the verdict to strtod, which must
      // consume the whole text: "1.2.3" stops at the second dot and "1e" at the e, so both are
      // refused.
      std::string text(s.substr(start, i - start));
      char* end = nullptr;
      double v = std::strtod(text.c_str(), &end);
      if (!end || *end) throw Unknown{"a number " + text};
      out.push_back({Token::Number, text, v});
    } else if (std::isalpha(c) || c == '_' || c == '$') {
      size_t start = i;
      while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' ||
                              s[i] == '$')) {
        ++i;
      }
      out.push_back({Token::Ident, std::string(s.substr(start, i - start)), 0});
    } else if (std::string_view(".()[],;=-").find(static_cast<char>(c)) != std::string_view::npos) {
      // Cut into two '=' tokens, a comparison would look like the start of an assignment, so it is
      // refused here.
      if (c == '=' && i + 1 < s.size() && s[i + 1] == '=') throw Unknown{"a comparison"};
      out.push_back({Token::Punct, std::string(1, static_cast<char>(c)), 0});
      ++i;
    } else {
      throw Unknown{std::string("the character '") + static_cast<char>(c) + "'"};
    }
  }
  out.push_back({Token::End, "", 0});
  return out;
}

// ---- Values ----

struct JSObject;
using ObjectRef = std::shared_ptr<JSObject>;

// A tagged value: the field matching `type` is the one that counts. Copying a value of type Object
// shares the JSObject instead of duplicating it.
struct JSValue {
  enum Type { Undefined, Null, Bool, Number, String, Object } type = Undefined;
  bool boolean = false;
  double number = 0;
  std::string string;
  ObjectRef object;

  static JSValue undefined() { return {}; }
  static JSValue null() {
    JSValue v;
    v.type = Null;
    return v;
  }
  static JSValue ofBool(bool b) {
    JSValue v;
    v.type = Bool;
    v.boolean = b;
    return v;
  }
  static JSValue ofNumber(double n) {
    JSValue v;
    v.type = Number;
    v.number = n;
    return v;
  }
  static JSValue ofString(std::string s) {
    JSValue v;
    v.type = String;
    v.string = std::move(s);
    return v;
  }
  static JSValue ofObject(ObjectRef o) {
    JSValue v;
    v.type = Object;
    v.object = std::move(o);
    return v;
  }
};

// One struct serves every kind of object, each using the fields noted beside them. These objects
// hold no page state: reading document.body twice makes two JSObjects around the same element
// handle, and what is written through one is seen through the other because it lands in the
// document.
struct JSObject {
  enum Kind { Window, Document, Navigator, Element, Style, Selection, Collection, Function, Hit };
  Kind kind = Window;
  WebElement element;                // Element, Style
  // A snapshot taken when the collection was made; elements added to the page later do not appear
  // in it.
  std::vector<WebElement> elements;  // Collection
  std::string name;                  // Function
  ObjectRef owner;                   // Function: the object it was read from (null: global)
  WebGeometry::Hit hit;              // Hit
};

ObjectRef make(JSObject::Kind kind) {
  auto o = std::make_shared<JSObject>();
  o->kind = kind;
  return o;
}

JSValue elementValue(WebElement e) {
  // A lookup that found nothing becomes null, so a script that goes on to read a member of it ends
  // in ScriptError and a quiet "".
  if (!e) return JSValue::null();
  auto o = make(JSObject::Element);
  o->element = e;
  return JSValue::ofObject(o);
}

// Binds a function name to the object it was read from. Nothing runs yet: call() later uses the
// owner's kind to decide what the name means.
JSValue function(std::string name, ObjectRef owner) {
  auto o = make(JSObject::Function);
  o->name = std::move(name);
  o->owner = std::move(owner);
  return JSValue::ofObject(o);
}

std::string numberText(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  // Whole numbers are written without an exponent below 1e21, as scripts do. The limit also keeps
  // the digits, sign and terminator within buf.
  if (n == std::floor(n) && std::fabs(n) < 1e21) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", n);
    // Negative zero prints as "0", the way a script shows it.
    return std::string(buf) == "-0" ? "0" : buf;
  }
  char buf[40];
  // Looks for the shortest text that reads back as the same double: 0.1 is found with one digit,
  // 0.25 needs two. Seventeen digits are enough for any double, so the last try succeeds at the
  // latest.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, n);
    if (std::strtod(buf, nullptr) == n) break;
  }
  return buf;
}

// "fontSize" -> "font-size", "webkitTouchCallout" -> "-webkit-touch-callout".
std::string cssName(std::string_view camel) {
  std::string out;
  for (char c : camel) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out += '-';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  // A name starting with a small "webkit" gets no dash from the loop, yet the CSS prefix needs
  // one. "WebkitTransform" already gained it from its capital W and does not match here.
  if (out.rfind("webkit-", 0) == 0) out = "-" + out;
  // Scripts call the float property cssFloat, which the loop has turned into "css-float".
  if (out == "css-float") out = "float";
  return out;
}

// global() and windowMember() consult this list before pageFunction() is ever reached. A function
// added there must be named here too, and a name without a branch there ends in Unknown.
const char* const kPageFunctions[] = {"setSection",    "configureAuthorButton", "configureImage",
                                      "getImageArray", "showImage",             "getURL",
                                      "getImg",        "displayImage"};

bool isPageFunction(std::string_view name) {
  for (const char* f : kPageFunctions) {
    if (name == f) return true;
  }
  return false;
}

// ---- The evaluator ----

class Evaluator {
 public:
  // env.document must not be null; evaluate() checks that first. The environment is held by
  // reference and has to outlive the evaluator.
  Evaluator(std::vector<Token> tokens, WebScriptEnvironment& env)
      : tokens_(std::move(tokens)), env_(env), doc_(*env.document) {}

  // Answers the value of the last statement. Empty statements leave it alone, so
  // "document.title;;" still answers the title, while a closing var statement answers undefined.
  // Statements need a ';' between them: line breaks vanish in the tokenizer and separate nothing.
  JSValue run() {
    JSValue last;
    while (peek().kind != Token::End) {
      if (isPunct(";")) {
        ++pos_;
        continue;
      }
      last = statement();
      if (peek().kind != Token::End && !isPunct(";")) throw Unknown{"text after a statement"};
    }
    return last;
  }

 private:
  // Either a finished value or a member that has not been read yet (base and property). The delay
  // is what makes assignment work: writing img.width sets an attribute, though reading that member
  // would throw Unknown.
  struct Ref {
    JSValue base;
    std::string property;
    bool member = false;
    JSValue value;
  };

  const Token& peek() const { return tokens_[pos_]; }
  bool isPunct(std::string_view p) const {
    return peek().kind == Token::Punct && peek().text == p;
  }
  void expect(std::string_view p) {
    if (!isPunct(p)) throw Unknown{"a missing '" + std::string(p) + "'"};
    ++pos_;
  }

  JSValue statement() {
    if (peek().kind == Token::Ident && peek().text == "var") {
      ++pos_;
      if (peek().kind != Token::Ident) throw Unknown{"a var without a name"};
      std::string name = tokens_[pos_++].text;
      expect("=");
      JSValue v = expression();
      // Evaluated before it is stored, so the initial value may use an earlier variable of the
      // same name.
      variables_[name] = v;
      return JSValue::undefined();
    }
    // Reads the left side without knowing yet whether a '=' follows; the last member stays unread
    // until then.
    Ref target = postfix();
    if (isPunct("=")) {
      ++pos_;
      JSValue v = expression();
      if (target.member) {
        set(target.base, target.property, v);
      } else {
        throw Unknown{"an assignment to a name"};
      }
      // An assignment has the value written, so a script ending in one answers the text of its
      // right side.
      return v;
    }
    return deref(target);
  }

  JSValue expression() {
    // Minus is the only operator, and only as a sign. In "3-1" the 3 ends the expression and the
    // '-' left over makes the statement Unknown.
    if (isPunct("-")) {
      ++pos_;
      JSValue v = expression();
      if (v.type != JSValue::Number) throw Unknown{"a minus before no number"};
      return JSValue::ofNumber(-v.number);
    }
    return deref(postfix());
  }

  // This is where a pending member is really read, so this is also where a null base or an unknown
  // member throws.
  JSValue deref(const Ref& r) { return r.member ? get(r.base, r.property) : r.value; }
  // A value read once and dropped moves out (a long string argument is not copied).
  JSValue deref(Ref&& r) { return r.member ? get(r.base, r.property) : std::move(r.value); }

  // Follows a chain from left to right, keeping just its last step pending. In
  // document.getElementById("a").style the '(' reads the function with the document as its owner
  // and calls it, the element becomes the new value, and "style" is returned unread for the caller
  // to get or set.
  Ref postfix() {
    Ref r = primary();
    for (;;) {
      if (isPunct(".")) {
        ++pos_;
        if (peek().kind != Token::Ident) throw Unknown{"a member without a name"};
        JSValue base = deref(r);
        r = Ref{base, tokens_[pos_++].text, true, {}};
      } else if (isPunct("[")) {
        ++pos_;
        JSValue key = expression();
        expect("]");
        JSValue base = deref(r);
        // Keys become text because members are looked up by name: forms[0] asks for "0", which the
        // Collection branch of get() turns back into an index.
        std::string property =
            key.type == JSValue::Number ? numberText(key.number) : text(key);
        r = Ref{base, property, true, {}};
      } else if (isPunct("(")) {
        ++pos_;
        std::vector<JSValue> args;
        // After a comma the loop tests for ')' again, so a trailing comma adds no argument.
        while (!isPunct(")")) {
          args.push_back(expression());
          if (isPunct(",")) {
            ++pos_;
          } else if (!isPunct(")")) {
            throw Unknown{"a missing ',' between arguments"};
          }
        }
        ++pos_;
        // The member holding the function is read after the arguments have been evaluated, so what
        // they do to the page has happened by then.
        JSValue fn = deref(r);
        // A call leaves a finished value, not a member, so its result cannot be assigned to.
        r = Ref{{}, "", false, call(fn, args)};
      } else {
        return r;
      }
    }
  }

  Ref primary() {
    Token& t = tokens_[pos_];
    ++pos_;
    switch (t.kind) {
      // Every token is read once (the reading never goes back): a string moves out of it, so
      // a long section text is not copied.
      case Token::String: return Ref{{}, "", false, JSValue::ofString(std::move(t.text))};
      case Token::Number: return Ref{{}, "", false, JSValue::ofNumber(t.number)};
      case Token::Ident: return Ref{{}, "", false, global(t.text)};
      case Token::Punct:
        if (t.text == "(") {
          JSValue v = expression();
          expect(")");
          return Ref{{}, "", false, v};
        }
        break;
      case Token::End: break;
    }
    // Reached at the end of the source, and also for punctuation that cannot begin a value, such
    // as a stray ')'.
    throw Unknown{"a statement that ends too early"};
  }

  JSValue global(const std::string& name) {
    // Variables come first, so a script's own var hides a built-in name such as window.
    if (auto it = variables_.find(name); it != variables_.end()) return it->second;
    if (name == "window" || name == "self") return JSValue::ofObject(make(JSObject::Window));
    if (name == "document") return JSValue::ofObject(make(JSObject::Document));
    if (name == "navigator") return JSValue::ofObject(make(JSObject::Navigator));
    // Without an element in the environment, "this" falls through to Unknown instead of giving
    // null.
    if (name == "this" && env_.self) return elementValue(env_.self);
    if (name == "undefined") return JSValue::undefined();
    if (name == "null") return JSValue::null();
    if (name == "true") return JSValue::ofBool(true);
    if (name == "false") return JSValue::ofBool(false);
    if (isPageFunction(name)) return function(name, nullptr);
    throw Unknown{"the name " + name};
  }

  // The text form used for arguments, keys and written values. Undefined and null turn into words:
  // getElementById() without an argument looks for the id "undefined", and assigning null to
  // innerHTML writes "null".
  static std::string text(const JSValue& v) {
    switch (v.type) {
      case JSValue::Undefined: return "undefined";
      case JSValue::Null: return "null";
      case JSValue::Bool: return v.boolean ? "true" : "false";
      case JSValue::Number: return numberText(v.number);
      case JSValue::String: return v.string;
      case JSValue::Object: return "[object]";
    }
    return "";
  }

  double number(const JSValue& v) {
    if (v.type == JSValue::Number) return v.number;
    if (v.type == JSValue::String) {
      char* end = nullptr;
      double n = std::strtod(v.string.c_str(), &end);
      // The whole string must be a number: "12" passes, "12px" does not. The test for an empty
      // string is needed because strtod reads nothing from it, ends at its terminator and would
      // let it pass as 0.
      if (end && !*end && !v.string.empty()) return n;
    }
    throw Unknown{"a number argument that is none"};
  }

  WebElement element(const JSValue& v) {
    // A Hit is refused although it answers src and tagName: it comes from the geometry and holds
    // no node of the document.
    if (v.type == JSValue::Object && v.object->kind == JSObject::Element) return v.object->element;
    throw Unknown{"an element argument that is none"};
  }

  // The address of an element's attribute as the page reads it (resolved), "" without one.
  std::string resolvedAttribute(WebElement e, std::string_view name) {
    auto written = doc_.attribute(e, name);
    if (!written) return "";
    auto url = doc_.resolve(*written);
    return url ? url->absoluteString() : *written;
  }

  std::string resolved(const std::string& written) {
    // Keeps "no address" as "", instead of resolving it against the page's base into one.
    if (written.empty()) return "";
    auto url = doc_.resolve(written);
    return url ? url->absoluteString() : written;
  }

  // ---- Reading members ----

  JSValue get(const JSValue& base, const std::string& p) {
    if (base.type != JSValue::Object) {
      if (base.type == JSValue::String && p == "length") {
        // Counted in UTF-16 units as script strings are, not in the UTF-8 bytes held here: an
        // emoji outside the basic plane counts 2.
        return JSValue::ofNumber(static_cast<double>(utf16Length(base.string)));
      }
      // Stops quietly, since a page's own script would fail here too; a member of a number or a
      // boolean is logged as Unknown instead.
      if (base.type == JSValue::Null || base.type == JSValue::Undefined) throw ScriptError{};
      throw Unknown{"the member " + p + " of " + text(base)};
    }
    const ObjectRef& o = base.object;
    switch (o->kind) {
      case JSObject::Window: return windowMember(o, p);
      case JSObject::Document: return documentMember(o, p);
      case JSObject::Navigator:
        if (p == "userAgent") return JSValue::ofString(env_.userAgent);
        break;
      case JSObject::Element: return elementMember(o, p);
      case JSObject::Style:
        if (p == "cssText") return JSValue::ofString(doc_.attribute(o->element, "style").value_or(""));
        return JSValue::ofString(doc_.styleProperty(o->element, cssName(p)).value_or(""));
      case JSObject::Selection:
        if (p == "toString") return function(p, o);
        if (p == "rangeCount") return JSValue::ofNumber(env_.selectedText.empty() ? 0 : 1);
        break;
      case JSObject::Collection: {
        if (p == "length") return JSValue::ofNumber(static_cast<double>(o->elements.size()));
        if (p == "item") return function(p, o);
        char* end = nullptr;
        long index = std::strtol(p.c_str(), &end, 10);
        // The key is an index only if strtol consumed all of it; otherwise it is tried as a name.
        // With two elements "2" gives undefined, and so does a name nobody carries.
        if (end && !*end && !p.empty()) {
          if (index < 0 || static_cast<size_t>(index) >= o->elements.size()) {
            return JSValue::undefined();
          }
          return elementValue(o->elements[static_cast<size_t>(index)]);
        }
        for (WebElement e : o->elements) {
          // The first element in collection order wins. A missing attribute compares unequal to
          // any text, so elements without a name or id are passed over.
          if (doc_.attribute(e, "name") == p || doc_.attribute(e, "id") == p) return elementValue(e);
        }
        return JSValue::undefined();
      }
      case JSObject::Hit:
        if (p == "src") return JSValue::ofString(resolved(o->hit.imageSource));
        if (p == "href") return JSValue::ofString(resolved(o->hit.href));
        if (p == "tagName" || p == "nodeName") {
          // A region with a picture reports IMG even when a link encloses it, so a script has to
          // ask for href to learn of the link.
          return JSValue::ofString(o->hit.imageSource.empty() ? "A" : "IMG");
        }
        return JSValue::undefined();
      case JSObject::Function: break;
    }
    throw Unknown{"the member " + p};
  }

  JSValue windowMember(const ObjectRef& o, const std::string& p) {
    // May be null: sizes and offsets then read as 0 instead of stopping the script. Otherwise they
    // are rounded down, 320.5 giving 320.
    UIScrollView* scroll = env_.scroll;
    if (p == "document") return JSValue::ofObject(make(JSObject::Document));
    if (p == "navigator") return JSValue::ofObject(make(JSObject::Navigator));
    if (p == "window" || p == "self") return JSValue::ofObject(o);
    if (p == "innerWidth") return JSValue::ofNumber(scroll ? std::floor(scroll->bounds().size.width) : 0);
    if (p == "innerHeight") return JSValue::ofNumber(scroll ? std::floor(scroll->bounds().size.height) : 0);
    if (p == "pageXOffset" || p == "scrollX") {
      return JSValue::ofNumber(scroll ? std::floor(scroll->contentOffset().x) : 0);
    }
    if (p == "pageYOffset" || p == "scrollY") {
      return JSValue::ofNumber(scroll ? std::floor(scroll->contentOffset().y) : 0);
    }
    if (p == "getSelection" || p == "open" || p == "scrollTo" || p == "scroll" ||
        isPageFunction(p)) {
      // Page functions lose their window here so that call() sends window.setSection and plain
      // setSection down the same path.
      return function(p, isPageFunction(p) ? nullptr : o);
    }
    throw Unknown{"window." + p};
  }

  JSValue documentMember(const ObjectRef& o, const std::string& p) {
    if (p == "title") return JSValue::ofString(doc_.title());
    if (p == "body") return elementValue(doc_.body());
    if (p == "head") return elementValue(doc_.head());
    if (p == "documentElement" || p == "lastChild") return elementValue(doc_.documentElement());
    if (p == "forms" || p == "images") {
      auto c = make(JSObject::Collection);
      // Collected anew at each read, so an index refers to the page as it is at that moment.
      c->elements = doc_.getElementsByTagName(p == "forms" ? "form" : "img");
      return JSValue::ofObject(c);
    }
    if (p == "getElementById" || p == "getElementsByName" || p == "getElementsByTagName" ||
        p == "createElement" || p == "elementFromPoint") {
      return function(p, o);
    }
    throw Unknown{"document." + p};
  }

  JSValue elementMember(const ObjectRef& o, const std::string& p) {
    WebElement e = o->element;
    const std::string tag = doc_.tagName(e);
    if (p == "style") {
      auto s = make(JSObject::Style);
      s->element = e;
      return JSValue::ofObject(s);
    }
    if (p == "className") return JSValue::ofString(doc_.attribute(e, "class").value_or(""));
    if (p == "id" || p == "name" || p == "type" || p == "rel" || p == "target" || p == "alt" ||
        p == "title" || p == "method") {
      return JSValue::ofString(doc_.attribute(e, p).value_or(""));
    }
    if (p == "innerHTML") return JSValue::ofString(doc_.innerHTML(e));
    if (p == "outerHTML") return JSValue::ofString(doc_.outerHTML(e));
    if (p == "textContent" || p == "innerText") return JSValue::ofString(doc_.textContent(e));
    if (p == "value") return JSValue::ofString(controlValue(e));
    // Presence decides, whatever the attribute holds.
    if (p == "checked") return JSValue::ofBool(doc_.attribute(e, "checked").has_value());
    if (p == "src" || p == "href" || p == "action") return JSValue::ofString(resolvedAttribute(e, p));
    if (p == "tagName" || p == "nodeName") {
      std::string upper = tag;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return JSValue::ofString(upper);
    }
    if (p == "parentNode" || p == "parentElement") return elementValue(doc_.parent(e));
    if (p == "scrollHeight" || p == "scrollWidth") {
      // The page's size: what the page scroller holds, at least the visible size.
      if (!env_.scroll) return JSValue::ofNumber(0);
      const bool height = p == "scrollHeight";
      const CGSize content = env_.scroll->contentSize(), bounds = env_.scroll->bounds().size;
      // With content 400 high in bounds 568 high, scrollHeight is 568.
      return JSValue::ofNumber(std::floor(height ? std::max(content.height, bounds.height)
                                                 : std::max(content.width, bounds.width)));
    }
    if (p == "form") return elementValue(doc_.closest(e, "form"));
    if (p == "elements" && tag == "form") {
      auto c = make(JSObject::Collection);
      c->elements = doc_.formControls(e);
      return JSValue::ofObject(c);
    }
    if (p == "getAttribute" || p == "setAttribute" || p == "removeAttribute" ||
        p == "appendChild" || p == "submit" || p == "click" || p == "getElementsByTagName") {
      return function(p, o);
    }
    // A form reaches its controls by name ("document.forms[0].username").
    if (tag == "form") {
      // Tried last, so the members above win: a control named "id" or "action" is not reached as
      // form.id or form.action, but form.elements still finds it by name.
      for (WebElement c : doc_.formControls(e)) {
        if (doc_.attribute(c, "name") == p || doc_.attribute(c, "id") == p) return elementValue(c);
      }
    }
    throw Unknown{"the element member " + p};
  }

  // Serves both reads of `value` and form submission, so what a script sees is what would be sent.
  // The state lives in the document itself: text for a textarea, attributes for the rest.
  std::string controlValue(WebElement e) {
    const std::string tag = doc_.tagName(e);
    if (tag == "textarea") return doc_.textContent(e);
    if (tag == "select") {
      // The selected option, else the first.
      WebElement chosen;
      for (WebElement opt : optionsOf(e)) {
        // Remembers the first option as the fallback, then goes on looking for one marked
        // selected.
        if (!chosen) chosen = opt;
        if (doc_.attribute(opt, "selected")) {
          chosen = opt;
          break;
        }
      }
      if (!chosen) return "";
      // An option without a value attribute counts as its text. setControlValue() compares by the
      // same rule, which must stay the same in both.
      return doc_.attribute(chosen, "value").value_or(doc_.textContent(chosen));
    }
    return doc_.attribute(e, "value").value_or("");
  }

  std::vector<WebElement> optionsOf(WebElement select) {
    std::vector<WebElement> out;
    for (WebElement opt : doc_.getElementsByTagName("option")) {
      // Matching by the nearest select also finds options nested in groups, at the cost of looking
      // at every option of the page.
      if (doc_.closest(opt, "select") == select) out.push_back(opt);
    }
    return out;
  }

  // ---- Writing members ----

  void set(const JSValue& base, const std::string& p, const JSValue& v) {
    if (base.type != JSValue::Object) throw Unknown{"a write to " + p + " of " + text(base)};
    const ObjectRef& o = base.object;
    // Whatever the script assigns is stored as text, so a number goes through numberText: 3 is
    // written as "3".
    const std::string value = text(v);
    switch (o->kind) {
      case JSObject::Document:
        if (p == "title") {
          setTitle(value);
          return;
        }
        break;
      case JSObject::Style:
        if (p == "cssText") {
          doc_.setAttribute(o->element, "style", value);
        } else {
          doc_.setStyleProperty(o->element, cssName(p), value);
        }
        return;
      case JSObject::Element: {
        WebElement e = o->element;
        const std::string tag = doc_.tagName(e);
        if (p == "className") {
          doc_.setAttribute(e, "class", value);
        } else if (p == "innerHTML") {
          doc_.setInnerHTML(e, value);
        } else if (p == "textContent" || p == "innerText") {
          doc_.setTextContent(e, value);
        } else if (p == "value") {
          setControlValue(e, value);
        } else if (p == "checked") {
          // Since presence alone means checked, false has to remove the attribute; writing the
          // word "false" would leave the box checked.
          if (v.type == JSValue::Bool ? v.boolean : !value.empty()) {
            doc_.setAttribute(e, "checked", "checked");
          } else {
            doc_.removeAttribute(e, "checked");
          }
        } else if (p == "style" || p == "outerHTML" || p == "tagName" || p == "parentNode") {
          // Leaves the switch for the Unknown below. Without this branch these names would fall
          // into the next one and be stored as plain attributes.
          break;
        } else {
          // Reflected attributes: id, name, type, src, href, action, method, target ...
          doc_.setAttribute(e, p, value);
        }
        return;
      }
      default: break;
    }
    throw Unknown{"a write to " + p};
  }

  void setTitle(const std::string& value) {
    auto titles = doc_.getElementsByTagName("title");
    WebElement t = titles.empty() ? WebElement() : titles.front();
    if (!t) {
      WebElement head = doc_.head();
      if (!head) return;
      t = doc_.createElement("title");
      // Attached at once: an element still outside the tree would be freed when evaluate()
      // collects.
      doc_.appendChild(head, t);
    }
    doc_.setTextContent(t, value);
  }

  void setControlValue(WebElement e, const std::string& value) {
    const std::string tag = doc_.tagName(e);
    if (tag == "textarea") {
      doc_.setTextContent(e, value);
    } else if (tag == "select") {
      for (WebElement opt : optionsOf(e)) {
        // Marks each option with this value and clears the others. If none matches, nothing stays
        // selected and controlValue() falls back to the first option.
        if (doc_.attribute(opt, "value").value_or(doc_.textContent(opt)) == value) {
          doc_.setAttribute(opt, "selected", "selected");
        } else {
          doc_.removeAttribute(opt, "selected");
        }
      }
    } else {
      doc_.setAttribute(e, "value", value);
    }
  }

  // ---- Calls ----

  JSValue call(const JSValue& fn, const std::vector<JSValue>& args) {
    if (fn.type != JSValue::Object || fn.object->kind != JSObject::Function) {
      throw Unknown{"a call of something that is no function"};
    }
    const std::string& name = fn.object->name;
    const ObjectRef& owner = fn.object->owner;
    // A missing argument reads as undefined instead of failing, so text() makes it the word
    // "undefined" while number() and element() throw.
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : JSValue::undefined(); };
    // No owner means a page function, either named by itself or read from window.
    if (!owner) return pageFunction(name, args);
    switch (owner->kind) {
      case JSObject::Window:
        if (name == "getSelection") return JSValue::ofObject(make(JSObject::Selection));
        if (name == "open") {
          navigate(text(arg(0)), UIWebViewNavigationType::Other);
          // No second window exists to hand back; the address went to the navigation callback.
          return JSValue::null();
        }
        if (name == "scrollTo" || name == "scroll") {
          if (env_.scroll) env_.scroll->setContentOffset({number(arg(0)), number(arg(1))}, false);
          return JSValue::undefined();
        }
        break;
      case JSObject::Document:
        if (name == "getElementById") return elementValue(doc_.getElementById(text(arg(0))));
        if (name == "getElementsByName" || name == "getElementsByTagName") {
          auto c = make(JSObject::Collection);
          c->elements = name == "getElementsByName" ? doc_.getElementsByName(text(arg(0)))
                                                    : doc_.getElementsByTagName(text(arg(0)));
          return JSValue::ofObject(c);
        }
        // The new element belongs to no tree. The script has to append it within the same
        // evaluation, because evaluate() collects at its end.
        if (name == "createElement") return elementValue(doc_.createElement(text(arg(0))));
        if (name == "elementFromPoint") {
          if (!env_.geometry) return JSValue::null();
          auto hit = env_.geometry->hitAt({number(arg(0)), number(arg(1))});
          // Null makes a following .src or .href end quietly with "" when nothing lies under the
          // point.
          if (!hit) return JSValue::null();
          auto h = make(JSObject::Hit);
          h->hit = *hit;
          return JSValue::ofObject(h);
        }
        break;
      case JSObject::Selection:
        if (name == "toString") return JSValue::ofString(env_.selectedText);
        break;
      case JSObject::Collection:
        // Shares the index path of get(): item(0) looks up "0", and an index out of range gives
        // undefined.
        if (name == "item") return get(JSValue::ofObject(owner), numberText(number(arg(0))));
        break;
      case JSObject::Element: {
        WebElement e = owner->element;
        if (name == "getAttribute") {
          auto value = doc_.attribute(e, text(arg(0)));
          return value ? JSValue::ofString(*value) : JSValue::null();
        }
        if (name == "setAttribute") {
          doc_.setAttribute(e, text(arg(0)), text(arg(1)));
          return JSValue::undefined();
        }
        if (name == "removeAttribute") {
          doc_.removeAttribute(e, text(arg(0)));
          return JSValue::undefined();
        }
        if (name == "appendChild") {
          // element() throws before the tree is touched when the argument is no element.
          doc_.appendChild(e, element(arg(0)));
          return arg(0);
        }
        if (name == "getElementsByTagName") {
          auto c = make(JSObject::Collection);
          for (WebElement x : doc_.getElementsByTagName(text(arg(0)))) {
            // The document's list covers the whole page, so each match climbs its ancestors to see
            // whether e is among them. Starting at the parent leaves e itself out, and document
            // order is kept.
            for (WebElement p = doc_.parent(x); p; p = doc_.parent(p)) {
              if (p == e) {
                c->elements.push_back(x);
                break;
              }
            }
          }
          return JSValue::ofObject(c);
        }
        if (name == "submit") {
          // A script's submit() has no submitter, so no submit button's name and value are sent.
          submit(e, WebElement());
          return JSValue::undefined();
        }
        if (name == "click") {
          click(e);
          return JSValue::undefined();
        }
        break;
      }
      default: break;
    }
    throw Unknown{"the function " + name};
  }

  JSValue pageFunction(const std::string& name, const std::vector<JSValue>& args) {
    static const JSValue kUndefined;
    // Returns a reference, unlike the lambda in call(), so that a long section text is not copied.
    // The static undefined gives missing arguments something to refer to.
    auto arg = [&](size_t i) -> const JSValue& { return i < args.size() ? args[i] : kUndefined; };
    if (name == "setSection") {
      if (WebElement e = doc_.getElementById(text(arg(0)))) {
        const JSValue& html = arg(1);
        if (html.type == JSValue::String) {
          doc_.setInnerHTML(e, html.string);
        } else {
          doc_.setInnerHTML(e, text(html));
        }
      }
      return JSValue::undefined();
    }
    if (name == "configureAuthorButton") {
      if (WebElement e = doc_.getElementById("authorbnt")) {
        doc_.setStyleProperty(e, "font-size", text(arg(0)));
        doc_.setStyleProperty(e, "line-height", text(arg(1)));
        doc_.setStyleProperty(e, "margin-top", text(arg(2)));
      }
      return JSValue::undefined();
    }
    if (name == "configureImage") {
      configureImage(text(arg(0)));
      return JSValue::undefined();
    }
    if (name == "getImageArray") {
      // The list starts with a comma and each address is followed by one: two pictures give
      // ",a,b,", none gives ",". Pictures of unknown size are left out; 150 by 100 is just large
      // enough, 149 by 400 is not.
      std::string out = ",";
      for (const std::string& src : doc_.imageSources()) {
        auto size = env_.geometry ? env_.geometry->imageSize(src) : std::nullopt;
        if (size && size->width >= 150 && size->height >= 100) out += resolved(src) + ",";
      }
      return JSValue::ofString(out);
    }
    if (name == "getURL") {
      // Comes before the arguments are converted, so without geometry even unusable ones answer
      // undefined.
      if (!env_.geometry) return JSValue::undefined();
      auto hit = env_.geometry->hitAt({number(arg(0)), number(arg(1))});
      if (!hit || hit->href.empty()) return JSValue::undefined();
      return JSValue::ofString(resolved(hit->href));
    }
    if (name == "getImg") {
      const double x = number(arg(0)), y = number(arg(1));
      for (const std::string& src : doc_.imageSources()) {
        auto box = env_.geometry ? env_.geometry->imageBox(src) : std::nullopt;
        // The edges are outside: a box at x 10 with width 100 holds 10 < x < 110. Boxes are in
        // document coordinates, unlike the view coordinates getURL looks up, and the first match
        // in document order wins.
        if (box && x > box->origin.x && x < box->origin.x + box->size.width &&
            y > box->origin.y && y < box->origin.y + box->size.height) {
          return JSValue::ofString(resolved(src));
        }
      }
      return JSValue::null();
    }
    if (name == "showImage") {
      WebElement img = element(arg(0));
      // Nothing is shown here: the picture's resolved address travels behind a scheme of its own,
      // and the navigation callback has to recognise it.
      navigate("showimg:" + resolvedAttribute(img, "src"), UIWebViewNavigationType::Other);
      return JSValue::undefined();
    }
    if (name == "displayImage") {
      WebElement anchor = element(arg(0));
      std::string id = resolvedAttribute(anchor, "href");
      const std::string prefix = "http://showimg/";
      // What follows the prefix is the id of the picture to reveal. An address without the prefix
      // is used whole as the id.
      if (id.rfind(prefix, 0) == 0) id = id.substr(prefix.size());
      if (WebElement img = doc_.getElementById(id)) {
        doc_.setStyleProperty(img, "display", "inline");
        // Swaps in the address kept in "original", if there is one. The anchor is hidden in the
        // same block, so it stays visible when the picture is not found.
        if (auto original = doc_.attribute(img, "original")) doc_.setAttribute(img, "src", *original);
        doc_.setStyleProperty(anchor, "display", "none");
      }
      return JSValue::undefined();
    }
    throw Unknown{"the function " + name};
  }

  // Sets `display` in the first rule of the page's first style sheet.
  void configureImage(const std::string& value) {
    auto sheets = doc_.getElementsByTagName("style");
    if (sheets.empty()) return;
    std::string css = doc_.textContent(sheets.front());
    // Works on the text, not on parsed CSS: the rule is what lies between the first '{' and the
    // next '}'. Without both, the sheet is left as it is.
    size_t open = css.find('{');
    size_t close = open == std::string::npos ? std::string::npos : css.find('}', open);
    if (close == std::string::npos) return;
    std::string block = css.substr(open + 1, close - open - 1);
    std::string rebuilt;
    bool replaced = false;
    size_t start = 0;
    // With value "inline", the block "display:none;width:5px" becomes "display:inline;width:5px;",
    // and "width:5px" becomes "width:5px;display:inline;". The <= lets the piece after the last
    // ';' and an empty block take their turn; start then passes the size and the loop ends.
    while (start <= block.size()) {
      size_t end = block.find(';', start);
      if (end == std::string::npos) end = block.size();
      std::string part = block.substr(start, end - start);
      size_t colon = part.find(':');
      std::string prop = colon == std::string::npos ? "" : part.substr(0, colon);
      // For a blank name the search gives npos and the erase empties the string; the next line
      // then erases from npos + 1, which is 0, and is harmless.
      prop.erase(0, prop.find_first_not_of(" \t\r\n"));
      prop.erase(prop.find_last_not_of(" \t\r\n") + 1);
      if (prop == "display") {
        part = "display:" + value;
        replaced = true;
      }
      // Drops blank pieces, so a block already ending in ';' does not collect another at each
      // call.
      if (part.find_first_not_of(" \t\r\n") != std::string::npos) rebuilt += part + ";";
      start = end + 1;
    }
    if (!replaced) rebuilt += "display:" + value + ";";
    // close still points at the '}' of the old text, so the brace and the rules after it are
    // carried over unchanged.
    doc_.setTextContent(sheets.front(), css.substr(0, open + 1) + rebuilt + css.substr(close));
  }

  void navigate(const std::string& written, UIWebViewNavigationType type) {
    auto url = doc_.resolve(written);
    // An address that makes no URL is dropped without an error and the script goes on. Otherwise
    // the callback runs right here, before the next statement.
    if (!url || !env_.navigate) return;
    NSMutableURLRequest request(*url);
    env_.navigate(request, type);
  }

  void click(WebElement e) {
    const std::string tag = doc_.tagName(e);
    // A button without a type submits its form, as in browsers; an input without one does not.
    const std::string type = doc_.attribute(e, "type").value_or(tag == "button" ? "submit" : "");
    if ((tag == "input" || tag == "button") && (type == "submit" || type == "image")) {
      // The control goes along as the submitter so that its own name and value are sent. Outside a
      // form the click does nothing.
      if (WebElement form = doc_.closest(e, "form")) submit(form, e);
      return;
    }
    // Searching outwards lets a click on a picture or a piece of text inside a link follow that
    // link.
    WebElement link = doc_.closest(e, "a");
    if (link) {
      if (auto href = doc_.attribute(link, "href")) {
        navigate(*href, UIWebViewNavigationType::LinkClicked);
      }
    }
  }

  // Submits a form as a browser does: its successful controls, encoded in the page's charset,
  // as the query of a GET or the body of a POST to its action.
  void submit(WebElement form, WebElement submitter) {
    if (doc_.tagName(form) != "form" || !env_.navigate) return;
    CFStringEncoding encoding = CFStringConvertIANACharSetNameToEncoding(doc_.charset());
    // A charset name the conversion does not know must not stop the form, so UTF-8 takes its
    // place.
    if (encoding == kCFStringEncodingInvalidId) encoding = kCFStringEncodingUTF8;
    auto escape = [&](const std::string& s) {
      auto escaped = addPercentEscapesToQueryComponent(s, encoding);
      // Decided for each name or value separately: one the page's charset cannot express goes out
      // as UTF-8, while the others keep that charset.
      if (!escaped) escaped = addPercentEscapesToQueryComponent(s, kCFStringEncodingUTF8);
      return escaped.value_or("");
    };
    std::string body;
    for (WebElement c : doc_.formControls(form)) {
      auto name = doc_.attribute(c, "name");
      if (!name || name->empty() || doc_.attribute(c, "disabled")) continue;
      const std::string tag = doc_.tagName(c);
      // The default "text" also covers a select and a textarea, letting them pass the filters
      // below.
      const std::string type =
          asciiLowercase(doc_.attribute(c, "type").value_or(tag == "button" ? "submit" : "text"));
      if ((type == "checkbox" || type == "radio") && !doc_.attribute(c, "checked")) continue;
      // Of several submit buttons only the one clicked is sent, which tells the server which it
      // was. A null submitter equals no control.
      if ((type == "submit" || type == "image") && !(c == submitter)) continue;
      if (type == "reset" || type == "file" || (tag == "button" && type == "button")) continue;
      std::string value = controlValue(c);
      // A ticked box without a value attribute sends "on", as browsers do. With a text field a
      // holding 1 and such a box b, the body is "a=1&b=on".
      if ((type == "checkbox" || type == "radio") && !doc_.attribute(c, "value")) value = "on";
      if (!body.empty()) body += "&";
      body += escape(*name) + "=" + escape(value);
    }
    const std::string method = asciiLowercase(doc_.attribute(form, "method").value_or("get"));
    std::string action = doc_.attribute(form, "action").value_or("");
    // A form without an action goes to the page's own address. That is empty for a page made from
    // a string without a base, and the next line then stops.
    auto target = action.empty() ? std::optional<URL>(doc_.documentURL()) : doc_.resolve(action);
    if (!target || target->isEmpty()) return;
    NSMutableURLRequest request;
    if (method == "post") {
      request.setURL(*target);
      request.setHTTPMethod("POST");
      request.setHTTPBody(Data(body.begin(), body.end()));
      request.setValue("application/x-www-form-urlencoded", "Content-Type");
    } else {
      // The form's data replaces the query the action already had: "find?x=1#top" with the body
      // "a=1" ends in "find?a=1". The fragment goes first, or it would end up in front of the new
      // query when the action has none.
      std::string address = target->withoutFragment().absoluteString();
      size_t q = address.find('?');
      if (q != std::string::npos) address.resize(q);
      auto url = URL::parse(address + "?" + body);
      if (!url) return;
      request.setURL(*url);
    }
    env_.navigate(request, UIWebViewNavigationType::FormSubmitted);
  }

  // Not const: primary() moves string texts out, so a token must not be read again once it is
  // passed.
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  WebScriptEnvironment& env_;
  WebDocument& doc_;
  // Lives as long as the evaluator, so a var is gone by the next evaluation.
  std::map<std::string, JSValue> variables_;
};

}  // namespace

std::optional<std::string> WebScript::unescapeLiteral(std::string_view literal) {
  if (literal.size() < 2 || (literal[0] != '"' && literal[0] != '\'')) return std::nullopt;
  size_t i = 0;
  auto text = readLiteral(literal, i);
  // The literal must fill the input exactly: "a"b is refused because reading stops at 3 of 4
  // characters.
  if (!text || i != literal.size()) return std::nullopt;
  return text;
}

std::string WebScript::evaluate(std::string_view source, WebScriptEnvironment& environment) {
  if (!environment.document) return "";
  std::string answer;
  try {
    // Declared inside the try block, so the evaluator and its values are gone before the
    // collection below frees nodes they might refer to.
    Evaluator evaluator(tokenize(source), environment);
    JSValue v = evaluator.run();
    switch (v.type) {
      case JSValue::Undefined:
      case JSValue::Null: break;
      case JSValue::Bool: answer = v.boolean ? "true" : "false"; break;
      case JSValue::Number: answer = numberText(v.number); break;
      case JSValue::String: answer = v.string; break;
      case JSValue::Object:
        answer = v.object->kind == JSObject::Element ? "[object HTMLElement]" : "[object Object]";
        break;
    }
  } catch (const ScriptError&) {
    answer.clear();
  } catch (const Unknown& unknown) {
    // Keeps the log entry short and on one line, since a statement may carry a whole section's
    // text.
    std::string shown(source.substr(0, 160));
    for (char& c : shown) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    qlog("web view: unknown script statement (" + unknown.why + "): " + shown);
    answer.clear();
  }
  // Runs after failed evaluations too, because statements before the failure may have taken nodes
  // out of the tree.
  environment.document->collectGarbage();
  return answer;
}

std::span<const char* const> WebScript::pageFunctions() { return kPageFunctions; }

}  // namespace qimu
