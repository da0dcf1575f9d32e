#pragma once
// The remote review switch and the spam-word filter: class operations of the shared
// toolbox (callers know them as Utility's isInReview, resetConf and filterString).
//
// The application's maker sets the switch per application and version in a small property
// list on the configuration server, "http://<config host>/apps/<bundle identifier>/conf.plist":
// a dictionary with "review" (truth value) and "review_v" (the version the switch applies
// to). It is fetched once per stay in the foreground; until an answer arrives the switch reads
// YES. After every usable answer "APP_REVIEW_CHANGE" is posted (no object). Once an answer
// names a version other than the running one, the switch answers NO without asking for the
// rest of the process.
//
// While the switch is on, filterString masks every word of the bundle resource "spam.plist"
// (entry "spam": words separated by ",") with "xx".
//
// Main thread: the fetch's completion arrives on the main run loop.
#include <optional>
#include <string>
#include <string_view>

namespace qimu {

inline constexpr const char* kAppReviewChangeNotification = "APP_REVIEW_CHANGE";

class RVReviewSwitch {
 public:
  RVReviewSwitch() = delete;

  // The switch. The first call after launch or after resetConf starts the fetch (and answers
  // YES until it is answered) unless an earlier answer named another version.
  static bool isInReview();
  // Back to YES and not asked, so that the next isInReview asks again; the answered version
  // stays.
  static void resetConf();
  // The text with every spam word replaced by "xx" while isInReview answers YES; otherwise the
  // text unchanged.
  static std::string filterString(std::string_view text);

  // The configuration server's host: the one set, else $QIMU_HOST_CONFIG, else
  // "conf.example.com".
  static std::string configHost();
  static void setConfigHost(std::optional<std::string> host);

};

}  // namespace qimu
