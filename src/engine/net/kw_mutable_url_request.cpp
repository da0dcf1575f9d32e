/*
 * Supplies two browser identities, a generated desktop agent and the web view's own, and decides
 * which one is in force. Setting up or holding the overwrite registers the desktop agent and
 * raises one flag, which setValue() consults on every call; ending it restores the web view's
 * agent once neither a standing set-up nor a hold remains. The state sits in the app context: the
 * agent lookup is guarded by a mutex, while the standing mark and the hold count rely on staying
 * on the main thread.
 */
#include "engine/net/kw_mutable_url_request.h"

#include <atomic>
#include <mutex>

#include "platform/foundation/app_context.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/secure_random.h"
#include "platform/foundation/user_defaults.h"
#include "platform/web/ui_web_view.h"

namespace qimu {
namespace {

// The platform's way: a throw-away web view on the main thread answers "navigator.userAgent".
std::optional<std::string> readAgentFromWebView() {
  std::string agent;
  // Blocks until the main thread has run the block, which is why agent can be captured by
  // reference.
  dispatchMainSync([&agent] {
    std::shared_ptr<UIWebView> web = UIWebView::initWithFrame(CGRectZero);
    agent = web->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
  });
  if (agent.empty()) return std::nullopt;
  return agent;
}

// The context's user agents.
struct Agents {
  std::once_flag desktopOnce;
  std::string desktopAgent;  // written once under desktopOnce, read-only afterwards

  std::atomic<bool> forcing{false};
  // Who keeps the forcing on (main thread): a standing set-up, and the holds.
  bool standing = false;
  int holders = 0;

  // The web-view agent and how it is read; guarded by agentMutex.
  std::mutex agentMutex;
  std::optional<std::string> webViewAgent;
  bool webViewAsked = false;
  KWMutableURLRequest::WebViewAgentReader reader = readAgentFromWebView;
};

Agents& agents() {
  return AppContext::current().state<Agents>();
}

}  // namespace

std::string KWMutableURLRequest::makeDesktopAgent(uint32_t r1, uint32_t r2, uint32_t r3,
                                                  uint32_t r4, uint32_t r5) {
  // The remainders give 400 to 999 here and 10 to 34, 0 to 9, 0 to 8999 and 0 to 99 for the Chrome
  // parts. For example 605, 30, 17, 9001 and 250 give WebKit and Safari 405 and Chrome 15.7.1.50.
  const std::string webKit = std::to_string(r1 % 600 + 400);
  return "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9_1) AppleWebKit/" + webKit +
         " (KHTML, like Gecko) Chrome/" + std::to_string(r2 % 25 + 10) + "." +
         std::to_string(r3 % 10) + "." + std::to_string(r4 % 9000) + "." +
         std::to_string(r5 % 100) + " Safari/" + webKit;
}

std::string KWMutableURLRequest::PCUserAgent() {
  Agents& a = agents();
  std::call_once(a.desktopOnce, [&a] {
    // Drawn in this order: r1 to r5.
    uint32_t r1 = secureRandom32();
    uint32_t r2 = secureRandom32();
    uint32_t r3 = secureRandom32();
    uint32_t r4 = secureRandom32();
    uint32_t r5 = secureRandom32();
    // The numbers go through locals because C++ does not fix the order in which call arguments are
    // evaluated.
    a.desktopAgent = makeDesktopAgent(r1, r2, r3, r4, r5);
  });
  return a.desktopAgent;
}

std::optional<std::string> KWMutableURLRequest::defaultUserAgent() {
  WebViewAgentReader reader;
  {
    std::lock_guard lock(agents().agentMutex);
    if (agents().webViewAgent) return agents().webViewAgent;
    Value stored = UserDefaults::standard().objectForKey(kDefaultUserAgentKey);
    if (const std::string* text = stored.string()) {
      agents().webViewAgent = *text;
      return agents().webViewAgent;
    }
    if (agents().webViewAsked) return std::nullopt;
    // Marked before the lock is released, so a second thread arriving during the reading gets
    // nothing instead of starting another web view. The mark is not taken back, so a reading that
    // failed is not repeated.
    agents().webViewAsked = true;
    reader = agents().reader;
  }
  // The reading runs outside the lock: the web view may call back into the class.
  std::optional<std::string> agent = reader ? reader() : std::nullopt;
  if (!agent) return std::nullopt;
  {
    std::lock_guard lock(agents().agentMutex);
    agents().webViewAgent = agent;
  }
  UserDefaults::standard().setObject(Value(*agent), kDefaultUserAgentKey);
  return agent;
}

void KWMutableURLRequest::SetUserAgent(const std::optional<std::string>& agent) {
  // Must come before the registration: a web view asked afterwards would report the agent
  // registered below instead of its own.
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
  agents().standing = true;
  agents().forcing = true;
}

void KWMutableURLRequest::unSetupUserAgentOverwrite() {
  agents().standing = false;
  // With a hold left only the standing mark is dropped; the last release then does the switching
  // off.
  if (agents().holders > 0) return;
  agents().forcing = false;
  ResetApplicationUserAgent();
}

bool KWMutableURLRequest::isUserAgentOverwrite() { return agents().forcing; }

void KWMutableURLRequest::holdUserAgentOverwrite() {
  SetUserAgent(std::nullopt);
  ++agents().holders;
  agents().forcing = true;
}

void KWMutableURLRequest::releaseUserAgentOverwrite() {
  Agents& a = agents();
  // Without this an extra release would take the count to -1, and the next hold would only bring
  // it back to 0.
  if (a.holders == 0) return;
  // With two holds and no standing set-up, the first release goes from 2 to 1 and returns; the
  // second reaches 0 and switches the forcing off. The count drops even while a standing set-up
  // keeps the forcing on.
  if (--a.holders > 0 || a.standing) return;
  a.forcing = false;
  ResetApplicationUserAgent();
}

int KWMutableURLRequest::userAgentOverwriteHolders() { return agents().holders; }

void KWMutableURLRequest::setWebViewAgentReader(WebViewAgentReader reader) {
  std::lock_guard lock(agents().agentMutex);
  agents().reader = std::move(reader);
}

std::optional<std::string> KWMutableURLRequest::readWebViewAgent() { return readAgentFromWebView(); }

void KWMutableURLRequest::setValue(const std::string& value, const std::string& field) {
  if (agents().forcing) {
    newSetValue(value, field);
  } else {
    storeHeader(value, field);
  }
}

void KWMutableURLRequest::newSetValue(const std::string& value, const std::string& field) {
  storeHeader(asciiEqualsIgnoringCase(field, "user-agent") ? PCUserAgent() : value, field);
}

}  // namespace qimu
