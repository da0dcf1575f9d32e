#pragma once
// KWMutableURLRequest: the desktop browser identity of every request.
//
// The class makes the desktop User-Agent once per run (PCUserAgent, safe from any thread),
// remembers the platform web view's own agent (defaultUserAgent, kept in the user defaults
// under "DBS_BBUSERAGEENT"), registers the agent the web views use for their own loads (the
// volatile user-defaults value "UserAgent"), and holds the forcing switch: while it is on,
// setting the "User-Agent" header (any letter case) on one of its requests stores the desktop
// agent whatever value was given. The switch is a class-wide flag consulted by the header
// setter; other request types and the web views' own loads are not touched by it.
//
// Two kinds of callers turn the forcing on. A standing set-up (setupUserAgentOverwrite, what
// the login's hidden web-view replay does) lasts until unSetupUserAgentOverwrite. A hold
// (holdUserAgentOverwrite, one per in-app browser while it lives) is counted: the forcing
// stays on while any hold is left or a standing set-up is in force, so a browser that closes
// neither takes the desktop agent away from another browser still open nor turns off what
// the replay switched on.
//
// An instance is the platform's mutable URL request (what a web view loads) as the hidden
// web-view replay and the in-app browser build it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/value.h"
#include "platform/net/ns_mutable_url_request.h"
#include "platform/net/url.h"

namespace qimu {

// The user-defaults key of the remembered web-view agent.
inline constexpr char kDefaultUserAgentKey[] = "DBS_BBUSERAGEENT";
// The registered (not persisted) user-defaults value the web views send as their agent.
inline constexpr char kRegisteredUserAgentKey[] = "UserAgent";

class KWMutableURLRequest : public NSMutableURLRequest {
 public:
  // Reads the agent of a platform web view (evaluating "navigator.userAgent" in a throw-away
  // web view on the main thread); nothing when no web view can answer.
  using WebViewAgentReader = std::function<std::optional<std::string>()>;

  KWMutableURLRequest() = default;
  explicit KWMutableURLRequest(URL url) : NSMutableURLRequest(std::move(url)) {}

  // ---- Class services ----
  // The desktop agent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9_1) AppleWebKit/W (KHTML,
  // like Gecko) Chrome/B.C.D.E Safari/W" from five random numbers, made on the first call and
  // answered unchanged for the rest of the run, to every thread.
  static std::string PCUserAgent();
  // The web view's own agent: known in this run, else a text under "DBS_BBUSERAGEENT", else
  // (at most once per run) read from a web view and written under that key; nothing when no
  // agent can be had.
  static std::optional<std::string> defaultUserAgent();
  // Makes sure the web-view agent is known, then registers "UserAgent" = the given text, or
  // the desktop agent when nothing is given.
  static void SetUserAgent(const std::optional<std::string>& agent);
  // Registers "UserAgent" = the web-view agent when one is known; nothing otherwise.
  static void ResetApplicationUserAgent();
  // Registers the desktop agent for the web views and turns the forcing on (again: harmless).
  static void setupUserAgentOverwrite();
  // Ends the standing set-up: turns the forcing off and registers the web-view agent back,
  // unless a hold is left (then the forcing and the desktop agent stay).
  static void unSetupUserAgentOverwrite();
  static bool isUserAgentOverwrite();
  // One more holder of the forcing: registers the desktop agent and turns the forcing on.
  static void holdUserAgentOverwrite();
  // One holder fewer (nothing when none is left); the last one turns the forcing off and
  // registers the web-view agent back, unless a standing set-up is in force.
  static void releaseUserAgentOverwrite();
  static int userAgentOverwriteHolders();

  // How the web-view agent is read: by default a platform web view made for the purpose
  // (UIWebView); tests install their own; none: no agent can be read.
  static void setWebViewAgentReader(WebViewAgentReader reader);
  // The platform web view's reader (what is installed at start).
  static std::optional<std::string> readWebViewAgent();
  // The desktop agent made from five given 32-bit numbers (what PCUserAgent does with random ones).
  static std::string makeDesktopAgent(uint32_t r1, uint32_t r2, uint32_t r3, uint32_t r4,
                                      uint32_t r5);

  // ---- The request ----
  // Sets a header (a name differing only in letter case replaces the earlier entry). While the
  // forcing is on, a "User-Agent" header (any letter case) gets the desktop agent instead of
  // the value; other headers and the switch off store the value unchanged.
  void setValue(const std::string& value, const std::string& field) override;
  // The forcing variant of the setter: "User-Agent" always gets the desktop agent.
  void newSetValue(const std::string& value, const std::string& field);
};

}  // namespace qimu
