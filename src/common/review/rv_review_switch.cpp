#include "common/review/rv_review_switch.h"

#include <algorithm>
#include <atomic>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/app_context.h"
#include "common/collections/nsdictionary_ex.h"
#include "common/app/utility.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/property_list.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"

namespace qimu {
namespace {

constexpr const char* kDefaultConfigHost = "conf.example.com";

struct SwitchState {
  std::mutex mutex;
  bool inReview = true;
  bool asked = false;
  std::optional<std::string> answeredVersion;
  std::shared_ptr<const std::vector<std::string>> spamWords;
  std::optional<std::string> host;
  // Tells this state from that of an earlier application context, so that an answer to a
  // request made there is dropped.
  const uint64_t generation = nextGeneration();

  static uint64_t nextGeneration() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
  }
};

SwitchState& reviewState() {
  return AppContext::current().state<SwitchState>();
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Where `word` next lies in `text` from `from` on; npos when nowhere. A page's text is long
// and the words are Chinese, whose UTF-8 bytes one at a time match almost anywhere: memmem's
// shift table reads pairs of bytes and so keeps its long skips.
size_t findSpamWord(std::string_view text, size_t from, std::string_view word) {
  const void* at = memmem(text.data() + from, text.size() - from, word.data(), word.size());
  return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

void replaceAll(std::string& text, std::string_view word, std::string_view with) {
  if (word.empty()) return;
  // The text is rebuilt once, when the word is found at all.
  size_t found = findSpamWord(text, 0, word);
  if (found == std::string_view::npos) return;
  std::string replaced;
  replaced.reserve(text.size());
  size_t from = 0;
  while (found != std::string_view::npos) {
    replaced.append(text, from, found - from).append(with);
    from = found + word.size();
    found = findSpamWord(text, from, word);
  }
  replaced.append(text, from);
  text = std::move(replaced);
}

// Applies one answer of the configuration server. `version` is the application's version
// when the request was made.
void applyAnswer(const Data& body, const std::optional<std::string>& version, uint64_t generation) {
  std::optional<Value> root = propertyListFromData(body);
  if (!root || !root->isDictionary()) return;
  const Dictionary& conf = *root->dictionary();
  if (!conf.contains("review") || !conf.contains("review_v")) return;
  const bool review = boolValueForKey(conf, "review");
  // A number is taken as its decimal text; a value of any other kind names no version, and
  // the answer is as unusable as one without the key.
  const Value answered = stringValueForKey(conf, "review_v");
  const std::string* answeredText = answered.string();
  if (!answeredText) return;

  SwitchState& s = reviewState();
  {
    std::lock_guard lock(s.mutex);
    if (generation != s.generation) return;
    s.answeredVersion = *answeredText;
    s.inReview = review && version.has_value() && *answeredText == *version;
  }
  qlog("review status change..");
  NotificationCenter::defaultCenter().post(kAppReviewChangeNotification);
}

void startFetch(const std::optional<std::string>& version, uint64_t generation) {
  const std::string identifier =
      addPercentEscapesToQueryComponent(Utility::appBundleIdentifier(), kCFStringEncodingUTF8)
          .value_or("");
  const std::string address =
      "http://" + RVReviewSwitch::configHost() + "/apps/" + identifier + "/conf.plist";
  std::optional<URL> url = URL::parse(address);
  if (!url) {
    qlog("review configuration: bad address " + address);
    return;
  }
  auto request = HttpRequest::requestWithURL(*url);
  request->setCompletionBlock([version, generation](HttpRequest& finished) {
    applyAnswer(finished.responseData(), version, generation);
  });
  // A failure (no answer at all) changes nothing; nothing is retried before the next reset.
  request->startAsynchronous();
}

std::shared_ptr<const std::vector<std::string>> loadSpamWords() {
  SwitchState& s = reviewState();
  {
    std::lock_guard lock(s.mutex);
    if (s.spamWords) return s.spamWords;
  }
  std::optional<std::string> path = Utility::appResourceFile("spam.plist");
  if (!path) return nullptr;
  std::optional<Value> root = propertyListFromFile(*path);
  if (!root || !root->isDictionary()) return nullptr;
  const std::string* words = (*root)["spam"].string();
  if (!words) return nullptr;
  auto list = std::make_shared<const std::vector<std::string>>(split(*words, ','));
  std::lock_guard lock(s.mutex);
  if (!s.spamWords) s.spamWords = std::move(list);
  return s.spamWords;
}

}  // namespace

bool RVReviewSwitch::isInReview() {
  const std::optional<std::string> version = Utility::appVersion();
  SwitchState& s = reviewState();
  uint64_t generation;
  bool answer;
  {
    std::lock_guard lock(s.mutex);
    if (s.asked) return s.inReview;
    if (s.answeredVersion && s.answeredVersion != version) return false;
    s.answeredVersion.reset();
    s.asked = true;
    generation = s.generation;
    answer = s.inReview;
  }
  startFetch(version, generation);
  return answer;
}

void RVReviewSwitch::resetConf() {
  SwitchState& s = reviewState();
  std::lock_guard lock(s.mutex);
  s.inReview = true;
  s.asked = false;
}

std::string RVReviewSwitch::filterString(std::string_view text) {
  std::string result(text);
  if (!isInReview()) return result;
  auto words = loadSpamWords();
  if (!words) return result;
  for (const std::string& word : *words) replaceAll(result, word, "xx");
  return result;
}

bool Utility::isInReview() {
  return RVReviewSwitch::isInReview();
}

void Utility::resetConf() {
  RVReviewSwitch::resetConf();
}

std::string Utility::filterString(std::string_view text) {
  return RVReviewSwitch::filterString(text);
}

std::string RVReviewSwitch::configHost() {
  SwitchState& s = reviewState();
  {
    std::lock_guard lock(s.mutex);
    if (s.host) return *s.host;
  }
  return environmentValue("QIMU_HOST_CONFIG", kDefaultConfigHost);
}

void RVReviewSwitch::setConfigHost(std::optional<std::string> host) {
  SwitchState& s = reviewState();
  std::lock_guard lock(s.mutex);
  s.host = std::move(host);
}

}  // namespace qimu
