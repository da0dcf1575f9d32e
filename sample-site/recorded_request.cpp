// The request record and the response helpers of sample_site.h.
#include <cstdio>

#include "platform/foundation/ascii_text.h"
#include "sample-site/sample_site.h"
#include "sample-site/url_form.h"

namespace qimu::sample {

namespace {

// Header names and media types compare without regard to case.
bool sameName(std::string_view a, std::string_view b) { return asciiEqualsIgnoringCase(a, b); }

// Text around a cookie pair: blanks and tabs only, as in the header's grammar.
std::string_view trim(std::string_view s) { return trimAscii(s, " \t"); }

// Appends bytes with backslash, control bytes and DEL escaped, so the text stays on one line.
void appendEscaped(std::string& out, std::string_view bytes) {
  // Taken as unsigned, so bytes from 0x80 up (GBK or UTF-8 text) don't compare as negative and get
  // escaped as control bytes.
  for (unsigned char c : bytes) {
    if (c == '\\') {
      // Doubled so that a backslash in the input can't be mistaken for the start of an escape.
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      // Room for a backslash, 'x', two hex digits and the terminating null: a newline becomes
      // \x0a.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Counts raw body bytes before escaping, so 2000 control bytes still print as 8000 characters.
constexpr size_t kDescribedBodyLimit = 2000;

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // The value may itself be empty, which a caller can't tell from a missing header.
    if (sameName(key, name)) return value;
  }
  return {};
}

std::optional<std::string> RecordedRequest::param(std::string_view name) const {
  // The query wins when both it and the body hold the name.
  if (auto value = formValue(query, name)) return value;
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  const std::string type = header("Content-Type");
  // Only the start of the value is compared, so parameters after the type, as in "; charset=GBK",
  // don't prevent a match.
  if (type.size() >= kForm.size() &&
      sameName(std::string_view(type).substr(0, kForm.size()), kForm)) {
    return formValue(body, name);
  }
  return std::nullopt;
}

std::optional<std::string> RecordedRequest::cookie(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (!sameName(key, "Cookie")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      size_t semi = rest.find(';');
      std::string_view pair = trim(rest.substr(0, semi));
      // The last pair has no ';' and must empty the rest explicitly: npos + 1 wraps to 0, and
      // substr(0) would hand back the same text forever.
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
      size_t eq = pair.find('=');
      // Splitting at the first '=' keeps later ones in the value: "t=a=b" gives "a=b" for t.
      // Unlike header names, cookie names must match in case, and a piece without '=' is skipped.
      if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) {
        return std::string(trim(pair.substr(eq + 1)));
      }
    }
  }
  return std::nullopt;
}

std::string describe(const RecordedRequest& request) {
  std::string line;
  appendEscaped(line, request.method);
  line += ' ';
  // The dash keeps the host's place in the line when the request named none.
  appendEscaped(line, request.host.empty() ? std::string_view("-") : request.host);
  line += ' ';
  appendEscaped(line, request.path);
  if (!request.query.empty()) {
    line += '?';
    appendEscaped(line, request.query);
  }
  line += " |";
  for (const auto& [key, value] : request.headers) {
    line += ' ';
    appendEscaped(line, key);
    line += ": ";
    appendEscaped(line, value);
    line += ';';
  }
  if (!request.body.empty()) {
    line += " | body: ";
    appendEscaped(line, std::string_view(request.body).substr(0, kDescribedBodyLimit));
    if (request.body.size() > kDescribedBodyLimit) {
      line += "... (" + std::to_string(request.body.size()) + " bytes)";
    }
  }
  for (const auto& part : request.parts) {
    line += " | part ";
    appendEscaped(line, part.name);
    if (!part.filename.empty()) {
      line += " file ";
      appendEscaped(line, part.filename);
    }
    // Only the size of a part's content is logged, never its bytes.
    line += " (" + std::to_string(part.content.size()) + " bytes)";
  }
  return line;
}

Response Response::text(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Response Response::json(std::string body) {
  Response r;
  r.contentType = "application/json; charset=UTF-8";
  r.body = std::move(body);
  return r;
}

}  // namespace qimu::sample
