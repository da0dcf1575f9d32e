/*
 * Keeps one application's store version and prompt state, and refreshes both through an
 * asynchronous JSON look-up. updateIfNeed decides whether a look-up is due, update sends it, and
 * lookupFinished or lookupFailed takes the result and reports to the delegate. A newer version
 * sets isChanged; clearing that flag through setIsChanged records the version as prompted, which
 * keeps the same version from being raised again. The entry must be owned by a shared_ptr before
 * update or a look-up callback runs, because both call shared_from_this.
 */
#include "ads/app_prompt.h"

#include "ads/ads_hosts.h"
#include "common/app/app_utils.h"
#include "common/app/utility.h"
#include "common/dates/nsdate_ex.h"
#include "common/text/nsstring_filter.h"
#include "engine/model/record_coding.h"
#include "platform/foundation/json.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/string_encoding.h"
#include "platform/net/url.h"
#include "platform/services/url_opener.h"

namespace qimu {
namespace {

constexpr double kLookupTimeOutSeconds = 60;
// A newer version once found is looked up again at most every two days.
constexpr double kLookupSpacingSeconds = 172800;
// An entry is prompted at most once a week.
constexpr double kPromptSpacingSeconds = 604800;
constexpr char kReviewPagePath[] = "/WebObjects/MZStore.woa/wa/viewContentsUserReviews";
constexpr char kReviewPageQuery[] =
    "pageNumber=0&sortOrdering=1&type=Purple+Software&mt=8&id=";

// Stores whole seconds since 1970, dropping the fraction. A missing date writes no key, which
// decodeDate reads back as none.
void encodeDate(KeyedArchiver& coder, const std::optional<Date>& date, std::string_view key) {
  if (date) coder.encodeUInt64(static_cast<uint64_t>(date->timeIntervalSince1970()), key);
}

std::optional<Date> decodeDate(KeyedUnarchiver& coder, std::string_view key) {
  if (!coder.containsValueForKey(key)) return std::nullopt;
  return Date::fromTimeIntervalSince1970(static_cast<double>(coder.decodeUInt64(key)));
}

// The first text is newer than the second by the store's version comparison.
bool newer(const std::string& a, const std::string& b) { return versionStringCompare(a, b) == 1; }

}  // namespace

AppPrompt::AppPrompt() = default;

// Cuts off a running look-up without a report to the delegate.
AppPrompt::~AppPrompt() {
  if (mRequest_) mRequest_->clearDelegatesAndCancel();
}

void AppPrompt::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(appName), "appName");
  coder.encodeObject(textValue(appPushVersion), "appPushVersion");
  encodeDate(coder, lastPromptDate, "lastPromptDate");
  encodeDate(coder, lastUpdateDate, "lastUpdateDate");
  coder.encodeObject(textValue(appLastPromptVersion), "appLastPromptVersion");
  // An empty value stands for no info at all, so decoding can tell that apart from an empty
  // dictionary.
  coder.encodeObject(hasAppInfo ? Value(appInfo) : Value(), "appInfo");
  coder.encodeObject(textValue(inURLSchemes), "inURLSchemes");
  coder.encodeObject(textValue(appid), "appid");
  coder.encodeObject(textValue(appURL), "appURL");
  coder.encodeBool(isChanged, "changed");
  coder.encodeBool(canPrompt, "canPrompt");
  coder.encodeObject(textValue(promptMessage), "promptMessage");
  coder.encodeInteger(promptType, "promptType");
  coder.encodeInteger(prompDeviceTtype, "prompDeviceTtype");
}

void AppPrompt::initWithCoder(KeyedUnarchiver& coder) {
  appName = decodeText(coder, "appName");
  appPushVersion = decodeText(coder, "appPushVersion");
  lastPromptDate = decodeDate(coder, "lastPromptDate");
  lastUpdateDate = decodeDate(coder, "lastUpdateDate");
  appLastPromptVersion = decodeText(coder, "appLastPromptVersion");
  const Value info = coder.decodeObject("appInfo");
  hasAppInfo = info.dictionary() != nullptr;
  appInfo = hasAppInfo ? *info.dictionary() : Dictionary();
  inURLSchemes = decodeText(coder, "inURLSchemes");
  appid = decodeText(coder, "appid");
  appURL = decodeText(coder, "appURL");
  isChanged = coder.decodeBool("changed");
  canPrompt = coder.decodeBool("canPrompt");
  promptMessage = decodeText(coder, "promptMessage");
  promptType = static_cast<int>(coder.decodeInteger("promptType"));
  // An archive without this key yields 0, which passes both device checks in canPromptAtDate.
  prompDeviceTtype = coder.containsValueForKey("prompDeviceTtype")
                         ? static_cast<int>(coder.decodeInteger("prompDeviceTtype"))
                         : 0;
}

std::optional<std::string> AppPrompt::getAppVersion() const {
  if (!hasAppInfo) return std::nullopt;
  if (const std::string* version = appInfo.get("version").string()) return *version;
  return std::nullopt;
}

void AppPrompt::setAppVersion(const std::optional<std::string>& version) {
  if (!version) return;
  hasAppInfo = true;
  appInfo.set("version", Value(*version));
}

std::optional<int64_t> AppPrompt::numberID() const {
  if (!appid || appid->empty()) return std::nullopt;
  return Value(*appid).longLongValue();
}

bool AppPrompt::Installed() const {
  if (!inURLSchemes) return false;
  const std::optional<URL> url = URL::parse(*inURLSchemes);
  return url && URLOpener::canOpenURL(*url);
}

// The device limit applies to promotions (type 0) only: 1 needs an iPhone, 2 an iPad, and other
// values fit any device. An entry that was never prompted has no date to wait for.
bool AppPrompt::canPromptAtDate() const {
  if (promptType == 0) {
    if (prompDeviceTtype == 1 && !Utility::isIPhoneDevice()) return false;
    if (prompDeviceTtype == 2 && !Utility::isIPadDevice()) return false;
  }
  if (!canPrompt) return false;
  return !lastPromptDate || expirationDay(*lastPromptDate, kPromptSpacingSeconds);
}

void AppPrompt::setIsChanged(bool changed) {
  if (changed == isChanged) return;
  isChanged = changed;
  // Remembers the version just dealt with. If 1.3 was found and the flag is then cleared,
  // lookupFinished raises the flag again only for something newer than 1.3. The early return above
  // means that clearing twice records nothing the second time.
  if (!changed) appLastPromptVersion = getAppVersion();
}

// Both parts are escaped as query components; id 123 and country US end in
// "/lookup?id=123&country=US". Without an identifier, or if escaping fails, there is no address
// and update starts nothing.
std::optional<std::string> AppPrompt::defaultAPPURL() const {
  if (!appid) return std::nullopt;
  const std::optional<std::string> id = addPercentEscapesToQueryComponent(*appid, kCFStringEncodingUTF8);
  const std::optional<std::string> country =
      addPercentEscapesToQueryComponent(Locale::current().countryCode(), kCFStringEncodingUTF8);
  if (!id || !country) return std::nullopt;
  return "http://" + ads_hosts::storeLookupHost() + "/lookup?id=" + *id + "&country=" + *country;
}

std::optional<std::string> AppPrompt::appUserReviewURL() const {
  if (!appid) return std::nullopt;
  return "https://" + AppUtils::storeHost() + kReviewPagePath + "?" + kReviewPageQuery + *appid;
}

bool AppPrompt::updateIfNeed(const std::shared_ptr<AppPromptDelegate>& delegate) {
  // Stored before the running check, so a look-up already under way reports to the newest
  // delegate. Only a weak reference is kept.
  delegate_ = delegate;
  if (updating()) return true;
  if (promptType == 0 && Installed()) return false;
  // lastUpdateDate moves only when an answer beats the known version, so until then a look-up is
  // due on every call.
  const bool lookupDue = !lastUpdateDate || expirationDay(*lastUpdateDate, kLookupSpacingSeconds);
  if (!isChanged) {
    if (!lookupDue) return false;
    return update();
  }
  // The running application's entry keeps looking: a version newer than the one found is
  // prompted again.
  if (promptType == 1 && lookupDue && update()) return true;
  // The change found earlier is still pending and no new look-up started, so the delegate is told
  // at once, inside this call and without an error. The false result therefore does not mean that
  // no report was made.
  if (delegate) delegate->AppPromptUpdateDidFinished(*this, std::nullopt);
  return false;
}

bool AppPrompt::update() {
  const std::optional<std::string> address = defaultAPPURL();
  const std::optional<URL> url = address ? URL::parse(*address) : std::nullopt;
  if (!url) return false;
  // Drops an earlier request first, so at most one look-up per entry can report back. An address
  // that cannot be built returns above and leaves the earlier request alone.
  cancel();
  mRequest_ = HttpRequest::requestWithURL(*url);
  mRequest_->setTimeOutSeconds(kLookupTimeOutSeconds);
  // The entry owns the request and the request owns its blocks; a strong capture would form a
  // cycle.
  std::weak_ptr<AppPrompt> weak = std::static_pointer_cast<AppPrompt>(shared_from_this());
  mRequest_->setCompletionBlock([weak](HttpRequest& request) {
    if (auto self = weak.lock()) self->lookupFinished(request);
  });
  mRequest_->setFailedBlock([weak](HttpRequest& request) {
    if (auto self = weak.lock()) self->lookupFailed(request);
  });
  mRequest_->startAsynchronous();
  return true;
}

bool AppPrompt::updating() const { return mRequest_ && mRequest_->isExecuting(); }

void AppPrompt::cancel() {
  if (!mRequest_) return;
  mRequest_->clearDelegatesAndCancel();
  mRequest_.reset();
}

void AppPrompt::lookupFailed(HttpRequest& request) {
  // Copied before the reset below, which may destroy the request that holds it.
  const std::optional<Error> error = request.error();
  auto keep = shared_from_this();
  // Released before the delegate is called, so updating() is already false there and the delegate
  // may start another look-up. The local keep holds the entry alive should the delegate drop it.
  mRequest_.reset();
  if (auto d = delegate()) d->AppPromptUpdateDidFinished(*this, error);
}

void AppPrompt::lookupFinished(HttpRequest& request) {
  auto keep = shared_from_this();
  const std::string text = request.responseString();
  Result<Value> parsed = jsonParse(request.responseData());
  // This pointer and those taken from it below point into parsed, which must outlive them.
  const Dictionary* answer = parsed ? parsed->dictionary() : nullptr;
  if (!answer) {
    qlog("LOOK APP VERSION EEROR:" +
         (parsed ? std::string("(null)") : parsed.error().localizedDescription()) + " , " + text);
  } else {
    const Array* results = answer->get("results").array();
    const Dictionary* first = results && !results->empty() ? (*results)[0].dictionary() : nullptr;
    const std::string* version = first ? first->get("version").string() : nullptr;
    const std::optional<std::string> known = getAppVersion();
    // With 1.0 known, 1.1 last prompted and 1.2 answered, both tests pass: 1.2 is stored and
    // isChanged is set. Had 1.2 been prompted already, only lastUpdateDate would move. With no
    // known version, any version text passes the first test.
    if (version && (!known || newer(*version, *known))) {
      if (!appLastPromptVersion || newer(*version, *appLastPromptVersion)) {
        setAppVersion(*version);
        setIsChanged(true);
        // The running application's entry may prompt straight away; a promotion stays silent until
        // canPrompt is set elsewhere.
        canPrompt = promptType == 1;
      }
      lastUpdateDate = Date::now();
    }
  }
  const std::optional<Error> error = request.error();
  mRequest_.reset();
  // Reached for an unreadable answer too; the delegate then gets the request's own error, not the
  // parse error, which is only logged.
  if (auto d = delegate()) d->AppPromptUpdateDidFinished(*this, error);
}

}  // namespace qimu
