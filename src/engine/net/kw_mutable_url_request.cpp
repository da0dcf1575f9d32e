#include "engine/net/kw_mutable_url_request.h"

#include <strings.h>

#include <atomic>
#include <mutex>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/secure_random.h"
#include "platform/foundation/user_defaults.h"
#include "platform/web/ui_web_view.h"

namespace qimu {
namespace {

bool sameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::once_flag g_desktopOnce;
std::string g_desktopAgent;  // written once under g_desktopOnce, read-only afterwards

std::atomic<bool> g_forcing{false};

// The web-view agent and how it is read; guarded by g_agentMutex.
std::mutex g_agentMutex;
std::optional<std::string> g_webViewAgent;
bool g_webViewAsked = false;

// The platform's way: a throw-away web view on the main thread answers "navigator.userAgent".
std::optional<std::string> readAgentFromWebView() {
  std::string agent;
  dispatchMainSync([&agent] {
    std::shared_ptr<UIWebView> web = UIWebView::initWithFrame(CGRectZero);
    agent = web->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
  });
  if (agent.empty()) return std::nullopt;
  return agent;
}

KWMutableURLRequest::WebViewAgentReader g_reader = readAgentFromWebView;

}  // namespace

std::string KWMutableURLRequest::makeDesktopAgent(uint32_t r1, uint32_t r2, uint32_t r3,
                                                  uint32_t r4, uint32_t r5) {
  const std::string webKit = std::to_string(r1 % 600 + 400);
  return "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9_1) AppleWebKit/" + webKit +
         " (KHTML, like Gecko) Chrome/" + std::to_string(r2 % 25 + 10) + "." +
         std::to_string(r3 % 10) + "." + std::to_string(r4 % 9000) + "." +
         std::to_string(r5 % 100) + " Safari/" + webKit;
}

std::string KWMutableURLRequest::PCUserAgent() {
  std::call_once(g_desktopOnce, [] {
    // Drawn in this order: r1 to r5.
    uint32_t r1 = secureRandom32();
    uint32_t r2 = secureRandom32();
    uint32_t r3 = secureRandom32();
    uint32_t r4 = secureRandom32();
    uint32_t r5 = secureRandom32();
    g_desktopAgent = makeDesktopAgent(r1, r2, r3, r4, r5);
  });
  return g_desktopAgent;
}

std::optional<std::string> KWMutableURLRequest::defaultUserAgent() {
  WebViewAgentReader reader;
  {
    std::lock_guard lock(g_agentMutex);
    if (g_webViewAgent) return g_webViewAgent;
    Value stored = UserDefaults::standard().objectForKey(kDefaultUserAgentKey);
    if (const std::string* text = stored.string()) {
      g_webViewAgent = *text;
      return g_webViewAgent;
    }
    if (g_webViewAsked) return std::nullopt;
    g_webViewAsked = true;
    reader = g_reader;
  }
  // The reading runs outside the lock: the web view may call back into the class.
  std::optional<std::string> agent = reader ? reader() : std::nullopt;
  if (!agent) return std::nullopt;
  {
    std::lock_guard lock(g_agentMutex);
    g_webViewAgent = agent;
  }
  UserDefaults::standard().setObject(Value(*agent), kDefaultUserAgentKey);
  return agent;
}

void KWMutableURLRequest::SetUserAgent(const std::optional<std::string>& agent) {
  defaultUserAgent();
  UserDefaults::standard().registerDefaults(
      Dictionary{{kRegisteredUserAgentKey, Value(agent ? *agent : PCUserAgent())}});
}

void KWMutableURLRequest::ResetApplicationUserAgent() {
  if (auto agent = defaultUserAgent()) {
    UserDefaults::standard().registerDefaults(
        Dictionary{{kRegisteredUserAgentKey, Value(*agent)}});
  }
}

void KWMutableURLRequest::setupUserAgentOverwrite() {
  SetUserAgent(std::nullopt);
  g_forcing = true;
}

void KWMutableURLRequest::unSetupUserAgentOverwrite() {
  g_forcing = false;
  ResetApplicationUserAgent();
}

bool KWMutableURLRequest::isUserAgentOverwrite() { return g_forcing; }

void KWMutableURLRequest::setWebViewAgentReader(WebViewAgentReader reader) {
  std::lock_guard lock(g_agentMutex);
  g_reader = std::move(reader);
}

std::optional<std::string> KWMutableURLRequest::readWebViewAgent() { return readAgentFromWebView(); }

void KWMutableURLRequest::resetForTesting() {
  std::lock_guard lock(g_agentMutex);
  g_webViewAgent.reset();
  g_webViewAsked = false;
  g_forcing = false;
}

void KWMutableURLRequest::setValue(const std::string& value, const std::string& field) {
  if (g_forcing) {
    newSetValue(value, field);
  } else {
    storeHeader(value, field);
  }
}

void KWMutableURLRequest::newSetValue(const std::string& value, const std::string& field) {
  storeHeader(sameHeaderName(field, "user-agent") ? PCUserAgent() : value, field);
}

}  // namespace qimu
