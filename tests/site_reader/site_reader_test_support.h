/*
 * Turns the body of a captured request back into name and value pairs, so that a test can compare
 * the order of the names or look up one value.
 */
#pragma once
// Helpers of the site reader's tests: a reply request's form fields in order.
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/percent_escape.h"
#include "platform/net/http_request.h"

namespace qimu::testing {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The URL-encoded body of a form request, decoded, in the order sent.
inline FormFields formFields(const HttpRequest& request) {
  FormFields fields;
  // A body that cannot be built gives an empty list, just as an empty body does.
  Result<Data> body = request.postBody();
  if (!body) return fields;
  const std::string text(body->begin(), body->end());
  auto decode = [](std::string part) {
    for (char& c : part) {
      // Plus signs are replaced before the percent escapes, so an escaped plus survives: "a%2Bb+c"
      // becomes "a+b c".
      if (c == '+') c = ' ';
    }
    return replacePercentEscapes(part, kCFStringEncodingUTF8).value_or(part);
  };
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find('&', start);
    const std::string pair = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only the first equals sign splits, so "a=b=c" gives "b=c" as the value.
    const size_t equals = pair.find('=');
    fields.emplace_back(decode(pair.substr(0, equals)),
                        equals == std::string::npos ? std::string() : decode(pair.substr(equals + 1)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

inline std::vector<std::string> fieldNames(const FormFields& fields) {
  std::vector<std::string> names;
  for (const auto& field : fields) names.push_back(field.first);
  return names;
}

// The first field wins when a name repeats. The marker keeps a missing field apart from one sent
// empty.
inline std::string fieldValue(const FormFields& fields, const std::string& name) {
  for (const auto& field : fields) {
    if (field.first == name) return field.second;
  }
  return "<none>";
}

}  // namespace qimu::testing
