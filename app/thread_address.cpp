/*
 * Checks an address in three steps, each resting on the one before: it must parse and have a host,
 * its scheme must be http or https, and its host must be the site's domain or lie under it. The
 * first step that fails decides the error's code: -1, -2 or -3.
 */
#include "app/thread_address.h"

#include "platform/foundation/ustring.h"
#include "platform/net/url.h"
#include "site/hosts/site_hosts.h"

namespace qimu {
namespace {

constexpr char kThreadAddressDomain[] = "qimu.thread";

bool isSiteHostName(const std::string& host) {
  const std::string domain = lowercaseString(site::siteDomain());
  const std::string name = lowercaseString(host);
  // Without this, an empty domain would match an empty host, or one that ends in a dot.
  if (domain.empty()) return false;
  if (name == domain) return true;
  // Needs a dot before the domain and something before the dot: for example.com, "bbs.example.com"
  // passes, while "notexample.com" and ".example.com" do not.
  return name.size() > domain.size() + 1 &&
         name.compare(name.size() - domain.size(), domain.size(), domain) == 0 &&
         name[name.size() - domain.size() - 1] == '.';
}

}  // namespace

Result<void> checkThreadAddress(const std::string& text) {
  const std::optional<URL> url = URL::parse(text);
  if (!url || url->host().empty()) {
    return Error::withDescription(kThreadAddressDomain, -1,
                                  "\"" + text + "\" is not a web address "
                                  "(for example http://" + site::boardHost() + "/10010001.html)");
  }
  const std::string scheme = lowercaseString(url->scheme());
  if (scheme != "http" && scheme != "https") {
    return Error::withDescription(kThreadAddressDomain, -2,
                                  "\"" + text + "\" is not an http or https address");
  }
  if (!isSiteHostName(url->host())) {
    return Error::withDescription(kThreadAddressDomain, -3,
                                  "\"" + url->host() + "\" is not a host of the forum site (" +
                                      site::siteDomain() + ")");
  }
  return {};
}

}  // namespace qimu
