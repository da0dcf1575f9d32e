/*
 * Splits a form at '&' and '=' first and decodes the pieces afterwards, so an escaped %26 or %3D
 * inside a value does not act as a separator. formValue and formValues share one walk over the
 * pairs and differ in whether their callback stops it at the first match.
 */
#include "sample-site/url_form.h"

#include "platform/foundation/ascii_text.h"

namespace qimu::sample {

std::string formDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, an 'A'.
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// Calls `found` with each decoded value of `name` until it returns false.
template <typename Found>
void eachValue(std::string_view form, std::string_view name, Found found) {
  while (!form.empty()) {
    size_t amp = form.find('&');
    std::string_view pair = form.substr(0, amp);
    form = amp == std::string_view::npos ? std::string_view() : form.substr(amp + 1);
    size_t eq = pair.find('=');
    std::string_view key = pair.substr(0, eq);
    // Skips the empty pair in "a=1&&b=2"; an empty name therefore matches nothing.
    if (key.empty() || formDecode(key) != name) continue;
    // A bare "a" counts as present with an empty value, and "a=b=c" gives "b=c".
    if (!found(eq == std::string_view::npos ? std::string() : formDecode(pair.substr(eq + 1)))) {
      return;
    }
  }
}

}  // namespace

std::optional<std::string> formValue(std::string_view form, std::string_view name) {
  std::optional<std::string> result;
  eachValue(form, name, [&](std::string value) {
    result = std::move(value);
    return false;
  });
  return result;
}

std::vector<std::string> formValues(std::string_view form, std::string_view name) {
  std::vector<std::string> values;
  eachValue(form, name, [&](std::string value) {
    values.push_back(std::move(value));
    return true;
  });
  return values;
}

}  // namespace qimu::sample
