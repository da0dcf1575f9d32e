#pragma once
// A URL request as a web view loads it: an address, a method, a header table, a body, whether
// the shared cookie store takes part, and a time-out. The web view's own loads and the pages a
// caller hands it (loadRequest) are requests of this kind.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/value.h"
#include "platform/net/url.h"

namespace qimu {

class NSMutableURLRequest {
 public:
  NSMutableURLRequest() = default;
  explicit NSMutableURLRequest(URL url) : url_(std::move(url)) {}
  virtual ~NSMutableURLRequest() = default;
  NSMutableURLRequest(const NSMutableURLRequest&) = default;
  NSMutableURLRequest& operator=(const NSMutableURLRequest&) = default;

  const URL& URLValue() const { return url_; }
  void setURL(URL url) { url_ = std::move(url); }
  // The address of the page the request belongs to (the request's own address unless set).
  const URL& mainDocumentURL() const { return mainDocumentURL_.isEmpty() ? url_ : mainDocumentURL_; }
  void setMainDocumentURL(URL url) { mainDocumentURL_ = std::move(url); }
  const std::string& HTTPMethod() const { return method_; }
  void setHTTPMethod(std::string method) { method_ = std::move(method); }
  const Data& HTTPBody() const { return body_; }
  void setHTTPBody(Data body) { body_ = std::move(body); }
  // On (the default): the shared cookie store's cookies for the address are sent. Off: only a
  // "Cookie" header set by hand goes out.
  bool HTTPShouldHandleCookies() const { return handleCookies_; }
  void setHTTPShouldHandleCookies(bool handle) { handleCookies_ = handle; }
  double timeoutInterval() const { return timeout_; }
  void setTimeoutInterval(double seconds) { timeout_ = seconds; }

  // Sets a header; a name differing only in letter case replaces the earlier entry.
  virtual void setValue(const std::string& value, const std::string& field);
  // The header's value (name compared without case).
  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
  const Dictionary& allHTTPHeaderFields() const { return headers_; }

 protected:
  // Stores the header as given (the plain setter).
  void storeHeader(const std::string& value, const std::string& field);

 private:
  URL url_;
  URL mainDocumentURL_;
  std::string method_ = "GET";
  Data body_;
  bool handleCookies_ = true;
  double timeout_ = 60;
  Dictionary headers_;
};

// The platform's immutable name for the same request.
using NSURLRequest = NSMutableURLRequest;

}  // namespace qimu
