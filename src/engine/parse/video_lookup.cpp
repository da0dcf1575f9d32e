/*
 * Fetches a web address and hands its body back as text or as parsed JSON. The JSON path runs the
 * text fetch first, then the parser. A failure at either step comes back as an empty optional, and
 * only a parse error is logged here.
 */
#include "engine/parse/video_lookup.h"

#include "engine/parse/video_site_config.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/ustring.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"

namespace qimu {

std::optional<std::string> videoLookupText(std::string_view url) {
  const std::shared_ptr<const VideoSiteConfig> config = sharedVideoSiteConfig();
  // Checked before the address is parsed, so with lookups off no request is made.
  if (!config->lookupsEnabled) return std::nullopt;
  std::optional<URL> address = URL::parse(url);
  if (!address) return std::nullopt;
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*address);
  request->setTimeOutSeconds(config->lookupTimeoutSeconds);
  request->setUseCookiePersistence(false);
  request->setCachePolicy(CachePolicy::DoNotReadFromCache | CachePolicy::DoNotWriteToCache);
  request->startSynchronous();
  if (request->error()) return std::nullopt;
  int status = request->responseStatusCode();
  // Any 2xx counts, so 204 goes on to the body while 304 or 404 gives nothing.
  if (status < 200 || status > 299) return std::nullopt;
  const Data& body = request->responseData();
  std::string text(body.begin(), body.end());
  // Bytes in another encoding are refused, not converted.
  if (!isValidUTF8(text)) return std::nullopt;
  return text;
}

std::optional<Value> parseLookupJSON(std::string_view text) {
  auto value = jsonParse(text);
  if (!value) {
    qlog(value.error().localizedDescription());
    return std::nullopt;
  }
  return *std::move(value);
}

std::optional<Value> videoLookupJSON(std::string_view url) {
  std::optional<std::string> text = videoLookupText(url);
  if (!text) return std::nullopt;
  return parseLookupJSON(*text);
}

}  // namespace qimu
