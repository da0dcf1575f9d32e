/*
 * Converts between JSON text and Value in both directions. Reading streams the parser's events
 * into a builder that keeps a stack of open containers and folds each finished one into its
 * parent, until the outermost becomes the result. Writing copies the Value recursively into an
 * ordered library tree and then dumps that tree as text. Both directions stop at the same nesting
 * limit, and library exceptions become errors here.
 */
#include "platform/foundation/json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace qimu {

namespace {

Error jsonError(long code, std::string description) {
  return Error::withDescription(kJSONErrorDomain, code, std::move(description));
}

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string plainMessage(const char* what) {
  std::string_view text(what);
  if (!text.empty() && text.front() == '[') {
    auto close = text.find("] ");
    if (close != std::string_view::npos) text.remove_prefix(close + 2);
  }
  return std::string(text);
}

// Builds the Value while the library walks the text. Containers are built on an explicit
// stack, so deep input costs heap, not call stack, and is cut at kJSONMaxDepth.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::optional<Value> result;
  // Holds the first failure only; a callback that fails also returns false, which ends the parse.
  std::optional<Error> error;

  bool null() override { return put(Value::null()); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t i) override {
    // The parser reports negative integers here and the others as unsigned. -2147483648 still
    // becomes an Int32, -2147483649 an Int64.
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) {
      return put(Value(static_cast<int32_t>(i)));
    }
    return put(Value(static_cast<int64_t>(i)));
  }
  bool number_unsigned(number_unsigned_t u) override {
    // Both limits are compared as unsigned, so no large value turns negative: 2147483647 is an
    // Int32, 2147483648 an Int64, and 9223372036854775808 falls through to the double.
    if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return put(Value(static_cast<int32_t>(u)));
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return put(Value(static_cast<int64_t>(u)));
    // Beyond the signed 64-bit range the nearest double is the closest a Value can hold.
    return put(Value(static_cast<double>(u)));
  }
  bool number_float(number_float_t d, const string_t&) override {
    return put(Value(static_cast<double>(d)));
  }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  bool binary(binary_t&) override {
    // Never produced by the JSON reader; refuse rather than invent a value.
    return fail(kJSONErrorInvalidText, "The text is not valid JSON: binary value");
  }
  bool start_object(std::size_t) override {
    if (!enter()) return false;
    stack_.push_back(Frame{true, {}, {}, {}});
    return true;
  }
  bool key(string_t& k) override {
    // The key waits in its object's frame until the value is complete. A nested container gets a
    // frame of its own, so it cannot overwrite this key.
    stack_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override {
    if (!enter()) return false;
    stack_.push_back(Frame{false, {}, {}, {}});
    return true;
  }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    return fail(kJSONErrorInvalidText, "The text is not valid JSON: " + plainMessage(ex.what()));
  }

 private:
  struct Frame {
    bool isObject;
    Array array;
    Dictionary dictionary;
    std::string key;
  };

  bool fail(long code, std::string description) {
    if (!error) error = jsonError(code, std::move(description));
    return false;
  }
  bool enter() {
    // Runs before the push, so 512 containers may be open at once and the 513th is refused.
    if (stack_.size() >= static_cast<size_t>(kJSONMaxDepth)) {
      return fail(kJSONErrorTooDeep, "The JSON text is nested too deeply");
    }
    return true;
  }
  bool leave() {
    // The frame must leave the stack before put runs, because put stores into whatever is on top,
    // which then is the parent.
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    return put(frame.isObject ? Value(std::move(frame.dictionary)) : Value(std::move(frame.array)));
  }
  // Stores a finished value in the innermost open container, or as the result when none is open.
  // For {"a":[1]} the 1 goes into the array's frame, the closed array goes under "a" in the
  // object's frame, and the closed object finds an empty stack and becomes the result.
  bool put(Value v) {
    if (stack_.empty()) {
      result = std::move(v);
    } else if (Frame& top = stack_.back(); top.isObject) {
      top.dictionary.set(top.key, std::move(v));
    } else {
      top.array.push_back(std::move(v));
    }
    return true;
  }

  std::vector<Frame> stack_;
};

using OrderedJson = nlohmann::ordered_json;

// Fills out from v, where depth counts the containers around v. After an error out may be partly
// filled, so callers drop it.
Result<void> toJson(const Value& v, OrderedJson& out, int depth) {
  switch (v.type()) {
    case Value::Type::Null:
      out = nullptr;
      return {};
    case Value::Type::Bool:
      out = v.boolValue();
      return {};
    case Value::Type::Int32:
    case Value::Type::Int64:
      out = v.longLongValue();
      return {};
    case Value::Type::Double: {
      double d = v.doubleValue();
      // The library would write NaN or an infinity as null, losing the value without an error.
      if (!std::isfinite(d)) {
        return jsonError(kJSONErrorUnsupportedValue,
                         "JSON cannot hold a number that is not finite");
      }
      out = d;
      return {};
    }
    case Value::Type::String:
      out = *v.string();
      return {};
    case Value::Type::Array:
    case Value::Type::Dictionary: {
      if (depth >= kJSONMaxDepth) {
        return jsonError(kJSONErrorTooDeep, "The value is nested too deeply for JSON");
      }
      if (const Array* a = v.array()) {
        out = OrderedJson::array();
        for (const Value& element : *a) {
          // Later elements move up: 1, absent, 2 is written as [1,2].
          if (element.isAbsent()) continue;
          OrderedJson child;
          if (auto r = toJson(element, child, depth + 1); !r) return r;
          out.push_back(std::move(child));
        }
      } else {
        out = OrderedJson::object();
        for (const auto& [k, element] : *v.dictionary()) {
          if (element.isAbsent()) continue;
          OrderedJson child;
          if (auto r = toJson(element, child, depth + 1); !r) return r;
          // The ordered tree appends a new key at its end, so the text keeps the dictionary's
          // order.
          out[k] = std::move(child);
        }
      }
      return {};
    }
    case Value::Type::Absent:
      // Reached only for the outermost value, since both loops above skip absent elements.
      return jsonError(kJSONErrorUnsupportedValue, "There is no value to write as JSON");
    case Value::Type::Data:
    case Value::Type::Date:
    case Value::Type::Object:
      break;
  }
  return jsonError(kJSONErrorUnsupportedValue, "JSON cannot hold the value " + v.description());
}

}  // namespace

Result<Value> jsonParse(std::string_view text) {
  // A raw NUL byte is never valid JSON (inside strings it must be escaped), but the library
  // takes it for the end of the input and would accept whatever came before it.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    return jsonError(kJSONErrorInvalidText,
                     "The text is not valid JSON: NUL byte at offset " + std::to_string(nul));
  }
  ValueBuilder builder;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception& e) {
    return jsonError(kJSONErrorInvalidText,
                     std::string("The text could not be read as JSON: ") + e.what());
  }
  // A false from any callback makes the parse return false, and the builder then knows the precise
  // reason; the general message covers a stop without one.
  if (!ok || !builder.result) {
    return builder.error ? *builder.error
                         : jsonError(kJSONErrorInvalidText, "The text is not valid JSON");
  }
  return *std::move(builder.result);
}

Result<Value> jsonParse(const Data& data) {
  return jsonParse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

Result<std::string> jsonString(const Value& value, bool pretty) {
  // The try spans the dump as well as the tree, because strict mode reports a bad string, such as
  // a lone 0xFF byte, by throwing.
  try {
    OrderedJson json;
    if (auto r = toJson(value, json, 0); !r) return std::move(r).error();
    // Strict: a string that is not valid UTF-8 is refused instead of being written as is.
    return json.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception& e) {
    return jsonError(kJSONErrorUnsupportedValue,
                     "The value cannot be written as JSON: " + plainMessage(e.what()));
  } catch (const std::exception& e) {
    return jsonError(kJSONErrorUnsupportedValue,
                     std::string("The value cannot be written as JSON: ") + e.what());
  }
}

}  // namespace qimu
