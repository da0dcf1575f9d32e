/*
 * Turns rating requests, mail, phone numbers and map queries into system calls. A rating request
 * goes from ShowRatingInfo through a delayed call on the main run loop to showRatingAlert, and the
 * answer comes back through alertView, which opens the review page. Launchers build a text and
 * pass it either to openApplicationWithUrlStr, which unescapes and escapes it anew, or to
 * openURLText, which takes it as it stands. The shared object and the host overrides live in the
 * AppContext; mutex_ guards the object's fields and Hosts::mutex the overrides.
 */
#include "common/app/app_utils.h"

#include <cstdio>

#include "platform/foundation/app_context.h"
#include "common/app/utility.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/ustring.h"
#include "platform/net/http_request.h"
#include "platform/foundation/class_registry.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/url_opener.h"
#include "platform/ui/ui_device.h"

namespace qimu {
namespace {

constexpr const char* kStartupKey = "APP_STARTUP";
constexpr const char* kRatedKey = "APP_RATED";
constexpr const char* kRatedVersionKey = "APP_REATEVERSION";
// Compared with the stored count before it is raised: at 999 a call stores 1000 and returns, and
// the next call finds 1000, stores 0 and schedules the alert.
constexpr int64_t kRatingCallsBeforePrompt = 1000;
constexpr double kRatingAlertDelay = 0.3;
constexpr const char* kReviewPagePath = "/WebObjects/MZStore.woa/wa/viewContentsUserReviews";
// Ends in "id=" because alertView appends the escaped store identifier directly behind it.
constexpr const char* kReviewPageQuery =
    "pageNumber=0&sortOrdering=1&type=Purple+Software&mt=8&id=";

// Host overrides made at run time, one set per application context. An empty optional means no
// override; the mutex must be held while either field is read or written.
struct Hosts {
  std::mutex mutex;
  std::optional<std::string> store;
  std::optional<std::string> maps;
};

Hosts& hosts() {
  return AppContext::current().state<Hosts>();
}

std::string hostFrom(const std::optional<std::string>& set, const char* variable,
                     const char* fallback) {
  // Only a missing override lets the environment and the fallback count. An override that holds an
  // empty string is returned as it is.
  return set ? *set : environmentValue(variable, fallback);
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  // An empty search text is found at every position, so the loop below would not end.
  if (what.empty()) return;
  size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find
    // the same "\n" again and loop forever.
    at += with.size();
  }
}

// One field of a "mailto:" address: everything that could end the field or start another
// ("?", "=", "&", "+", "#") is escaped along with what may not stand in an address.
std::optional<std::string> escapeMailField(std::string_view text) {
  return addPercentEscapes(text, kCFStringEncodingUTF8, "", "?=&+#");
}

// Builds the whole address, or nothing when one field cannot be escaped. The first field follows
// "?" and later ones "&", so the copy recipient, when present, takes the "?" and moves the subject
// to "&". A subject "a&b" goes in as "a%26b" and stays one field.
std::optional<std::string> mailtoText(std::string_view address, std::string_view cc,
                                      std::string_view subject, std::string_view body) {
  auto a = escapeMailField(address);
  auto s = escapeMailField(subject);
  auto b = escapeMailField(body);
  if (!a || !s || !b) return std::nullopt;
  if (cc.empty()) return "mailto:" + *a + "?subject=" + *s + "&body=" + *b;
  auto c = escapeMailField(cc);
  if (!c) return std::nullopt;
  return "mailto:" + *a + "?cc=" + *c + "&subject=" + *s + "&body=" + *b;
}

std::string bundleString(std::string_view key) {
  Value value = Bundle::main().objectForInfoDictionaryKey(key);
  // A version may be stored in the bundle as a number, so that is turned into text too. Other
  // types and a missing key give an empty string, which callers take as "not there".
  return value.isString() || value.isNumber() ? value.stringValue() : std::string();
}

// "scheme://" at the start of the text (RFC 3986 scheme characters).
bool hasScheme(std::string_view text) {
  size_t at = text.find("://");
  if (at == std::string_view::npos || at == 0) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(text[0])) return false;
  for (size_t i = 1; i < at; ++i) {
    char c = text[i];
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

// ---- The shared object ----

struct AppUtils::Shared {
  Shared() : utils(new AppUtils()) {}
  // ShowRatingInfo schedules a call that captures a raw pointer to the object, so a pending call
  // is cancelled before the object goes away.
  ~Shared() { RunLoop::main().cancelPerforms(utils.get()); }
  std::shared_ptr<AppUtils> utils;
};

AppUtils& AppUtils::sharedAppUtils() {
  return *AppContext::current().state<Shared>().utils;
}

// Gives showRatingAlert an owning pointer from which it makes the alert's weak delegate reference.
// The alert is owned by mAlert, so a strong reference back would tie the two together in a cycle.
std::shared_ptr<AppUtils> AppUtils::self() {
  return std::static_pointer_cast<AppUtils>(shared_from_this());
}

// ---- Rating prompt ----

void AppUtils::ShowRatingInfo(std::optional<std::string> appID) {
  ShowRatingInfo(std::move(appID), kRatingDefaultMessage);
}

// Counts the call or schedules the alert. The identifier is stored before the other checks, so
// alertView uses the one from the latest call that had one, even if that call came while an alert
// was waiting or shown.
void AppUtils::ShowRatingInfo(std::optional<std::string> appID, std::string message) {
  if (!appID) return;
  {
    std::lock_guard lock(mutex_);
    m_appID = std::move(appID);
  }
  UserDefaults& defaults = UserDefaults::standard();
  if (defaults.boolForKey(kRatedKey)) return;
  const int64_t calls = defaults.integerForKey(kStartupKey);
  if (calls < kRatingCallsBeforePrompt) {
    defaults.setInteger(calls + 1, kStartupKey);
    defaults.synchronize();
    return;
  }
  // The count starts over when the alert is scheduled, not when it is answered. A user who
  // declines is therefore asked again only after another full round of calls.
  defaults.setInteger(0, kStartupKey);
  defaults.synchronize();
  // Registered with this object as target, which is what lets ~Shared cancel it.
  RunLoop::main().performAfter(kRatingAlertDelay, this, "showRatingAlert:",
                               [this, message = std::move(message)] { showRatingAlert(message); });
}

void AppUtils::showRatingAlert(std::string message) {
  std::shared_ptr<UIAlertView> alert;
  {
    std::lock_guard lock(mutex_);
    // mAlert stays set until alertView clears it, so a second delayed call that fires in the
    // meantime ends here.
    if (mAlert) return;
    alert = UIAlertView::create(std::nullopt, std::move(message),
                              std::weak_ptr<UIAlertViewDelegate>(self()), "下次再说", {"评分"});
    alert->setTag(kRatingAlertTag);
    mAlert = alert;
  }
  // Shown after the lock is released: alertView takes mutex_ as well, and a std::mutex must not be
  // locked twice by one thread.
  alert->show();
}

// Handles only alerts with the rating tag. It copies the identifier and clears mAlert under the
// lock, then opens the page and writes the defaults without it.
void AppUtils::alertView(UIAlertView& alertView, long buttonIndex) {
  if (alertView.tag() != kRatingAlertTag) return;
  std::optional<std::string> appID;
  {
    std::lock_guard lock(mutex_);
    appID = m_appID;
    mAlert.reset();
  }
  // Index 1 is the first button after the cancel button at 0. Any other answer leaves the rated
  // flag alone, so counting goes on.
  if (buttonIndex != 1) return;
  const std::string id =
      addPercentEscapesToQueryComponent(appID.value_or(""), kCFStringEncodingUTF8).value_or("");
  // Opened without asking canOpenURL first; the rating is recorded whether or not the page opens.
  openURLText("https://" + storeHost() + kReviewPagePath + "?" + kReviewPageQuery + id, false);
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setObject(Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"),
                     kRatedVersionKey);
  // This flag makes ShowRatingInfo return before it counts. The version stored above is not read
  // in this class.
  defaults.setBool(true, kRatedKey);
  defaults.synchronize();
}

std::string AppUtils::productName() {
  std::lock_guard lock(mutex_);
  if (!m_productName) {
    std::string name = bundleString("CFBundleDisplayName");
    // An empty result is not cached, so the next call reads the bundle again.
    if (name.empty()) return name;
    m_productName = std::move(name);
  }
  return *m_productName;
}

std::string AppUtils::productVersion() {
  std::lock_guard lock(mutex_);
  if (!m_productVersion) {
    std::string version = bundleString("CFBundleShortVersionString");
    // As with the name, only a version that was found is kept.
    if (version.empty()) return version;
    m_productVersion = std::move(version);
  }
  return *m_productVersion;
}

// ---- Launchers ----

void AppUtils::openURLText(const std::string& text, bool checkCanOpen) {
  std::optional<URL> url = URL::parse(text);
  if (!url) {
    qlog("AppUtils: not an address: " + text);
    return;
  }
  if (checkCanOpen && !URLOpener::canOpenURL(*url)) return;
  URLOpener::openURL(*url);
}

// For texts whose escaping is unknown or missing, such as the map queries and phone numbers built
// below. Nothing happens when no address can be made or the system has no handler for it.
void AppUtils::openApplicationWithUrlStr(std::string_view urlStr) {
  if (urlStr.empty()) return;
  std::optional<URL> url = createNSUrlForPathStr(urlStr, std::nullopt);
  if (url && URLOpener::canOpenURL(*url)) URLOpener::openURL(*url);
}

void AppUtils::openSafariWithUrl(std::string_view url) {
  if (url.empty()) return;
  if (hasScheme(url)) {
    openApplicationWithUrlStr(url);
  } else {
    openApplicationWithUrlStr("http://" + std::string(url));
  }
}

void AppUtils::sendCCMailWithAddressStr(std::string_view address, std::string_view cc,
                                        std::string_view subject, std::string_view body) {
  if (address.empty() || subject.empty() || body.empty()) return;
  std::string text(body);
  // Two passes give every line end the same form. "a\nb" becomes "a\r\nb" at once, while "a\r\nb"
  // first becomes "a\r\r\nb" and the second pass takes the extra "\r" out again. The passes must
  // keep this order.
  replaceAll(text, "\n", "\r\n");
  replaceAll(text, "\r\r\n", "\r\n");
  // The fields are escaped here, so the address is opened as it stands: unescaping it again
  // (as openApplicationWithUrlStr does) would let "&" or "#" of a field break it.
  if (auto mailto = mailtoText(address, cc, subject, text)) openURLText(*mailto, true);
}

// Line ends of the HTML body are left as given, and the address is opened without the canOpenURL
// check that the plain mail makes.
void AppUtils::sendHtmlCCMailWithAddressStr(std::string_view address, std::string_view cc,
                                            std::string_view subject, std::string_view htmlBody) {
  if (address.empty() || subject.empty() || htmlBody.empty()) return;
  if (auto mailto = mailtoText(address, cc, subject, htmlBody)) openURLText(*mailto, false);
}

void AppUtils::openMapsWithAddressStr(std::string_view address, std::string_view city,
                                      std::string_view state, std::string_view zip) {
  std::optional<std::string> query = buildMapUrlStr(address, city, state, zip);
  if (!query) return;
  openApplicationWithUrlStr("https://" + mapsHost() + "/maps?q=" + *query);
}

void AppUtils::openMapsWithLatitude(double latitude, double longitude) {
  char buffer[128];
  // "%f" writes six decimals, so 31.2304 and 121.4737 give "/maps?ll=31.230400,121.473700". The
  // buffer size limits what is written.
  std::snprintf(buffer, sizeof buffer, "/maps?ll=%f,%f", latitude, longitude);
  openApplicationWithUrlStr("https://" + mapsHost() + buffer);
}

void AppUtils::openMapsAtStartingAddress(std::string_view srcAddress, std::string_view srcCity,
                                         std::string_view srcState, std::string_view srcZip,
                                         std::string_view dstAddress, std::string_view dstCity,
                                         std::string_view dstState, std::string_view dstZip) {
  std::optional<std::string> destination = buildMapUrlStr(dstAddress, dstCity, dstState, dstZip);
  std::optional<std::string> start = buildMapUrlStr(srcAddress, srcCity, srcState, srcZip);
  // Both ends need an address, city and state; a route with only one of them is not opened.
  if (!destination || !start) return;
  openApplicationWithUrlStr("https://" + mapsHost() + "/maps?daddr=" + *destination +
                            "&saddr=" + *start);
}

void AppUtils::placeCallWithPhoneNumStr(std::string_view phoneNumber) {
  if (phoneNumber.empty()) return;
  if (UIDevice::current().model.find("iPhone") == std::string::npos) return;
  std::optional<std::string> number = cleanUpUSPhoneNumberStr(phoneNumber);
  // The length is tested again after cleaning because cleaning can shorten the text: "#1234567"
  // has 8 characters and passes the first test, but leaves "1234567" with 7, and no call is made.
  if (number && utf16Length(*number) > 7) openApplicationWithUrlStr("tel:" + *number);
}

void AppUtils::sendSmsTextMsgWithPhoneNumStr(std::string_view phoneNumber) {
  if (phoneNumber.empty()) return;
  // An exact match, stricter than the test for calls: a model name that merely contains "iPhone"
  // can place a call but gets no message here.
  if (UIDevice::current().model != "iPhone") return;
  std::optional<std::string> number = cleanUpUSPhoneNumberStr(phoneNumber);
  if (number && utf16Length(*number) > 7) openApplicationWithUrlStr("sms:" + *number);
}

// ---- Mail composer ----

bool AppUtils::canUseMailComposer() {
  return MFMailComposeViewController::canSendMail();
}

// Checks everything that can fail before it sets up the composer, so false means that nothing was
// presented. True says only that the composer was put on screen, not that the mail was sent; the
// outcome goes to the delegate.
bool AppUtils::sendComposerMailForController(
    const ObjectPtr& controller, std::vector<std::string> toAddresses,
    std::vector<std::string> ccAddresses, std::vector<std::string> bccAddresses,
    std::string mailBodyStr, bool isHTML, std::optional<Data> attachmentData,
    std::string_view attachmentMimeType, std::string_view attachmentFileName,
    std::string mailSubject) {
  if (!MFMailComposeViewController::canSendMail() || !controller) return false;
  auto delegate = std::dynamic_pointer_cast<MFMailComposeViewControllerDelegate>(controller);
  if (!delegate) return false;
  // The kit's composer, known by name (the kit sits above this library).
  auto composer =
      ClassRegistry::shared().createAs<MFMailComposeViewController>("KWMFMailComposeViewController");
  if (!composer) {
    qlog("No mail composer: the class KWMFMailComposeViewController is not registered");
    return false;
  }
  composer->setMailComposeDelegate(delegate);
  // An incomplete attachment is left out and the mail is still presented without it.
  if (attachmentData && !attachmentMimeType.empty() && !attachmentFileName.empty()) {
    composer->addAttachmentData(std::move(*attachmentData), std::string(attachmentMimeType),
                                std::string(attachmentFileName));
  }
  composer->setToRecipients(std::move(toAddresses));
  composer->setCcRecipients(std::move(ccAddresses));
  composer->setBccRecipients(std::move(bccAddresses));
  composer->setMessageBody(std::move(mailBodyStr), isHTML);
  composer->setSubject(std::move(mailSubject));
  composer->presentModally(controller, true);
  return true;
}

// ---- Texts ----

std::optional<std::string> AppUtils::cleanUpUSPhoneNumberStr(std::string_view phoneNumber) {
  if (utf16Length(phoneNumber) <= 7) return std::nullopt;
  std::string number;
  number.reserve(phoneNumber.size());
  // Going byte by byte is fine for UTF-8, since "#" and "*" are ASCII and never occur inside a
  // multi-byte character.
  for (char c : phoneNumber) {
    if (c != '#' && c != '*') number.push_back(c);
  }
  number = trimWhitespaceAndNewlines(number);
  const size_t x = utf16IndexOf(number, "x");
  // Cuts off an extension. The index is taken after the removals and the trim: in
  // "555-555-1234x99" the "x" is at 12, so "555-555-1234" remains. An "x" at 11 or earlier stays
  // in the text.
  if (x != kUTF16NotFound && x > 11) number = utf16SubstringTo(number, x);
  return number;
}

std::optional<std::string> AppUtils::buildMapUrlStr(std::string_view address, std::string_view city,
                                                    std::string_view state, std::string_view zip) {
  if (address.empty() || city.empty() || state.empty()) return std::nullopt;
  // "1 Main St", "Springfield", "IL" and "62701" give "1+Main+St+Springfield,+IL+62701". The
  // postal code is added after the spaces are replaced, so it goes in unchanged.
  std::string text = std::string(address) + "+" + std::string(city) + ",+" + std::string(state);
  replaceAll(text, " ", "+");
  if (!zip.empty()) text += "+" + std::string(zip);
  return text;
}

// ---- Locale ----

bool AppUtils::isLocaleMetric() {
  const Locale locale = Locale::current();
  // Great Britain is ruled out by country code, whatever the locale says about its measuring
  // system.
  return locale.usesMetricSystem() && locale.countryCode() != "GB";
}

std::string AppUtils::isoCountry() {
  return Locale::current().countryCode();
}

std::string AppUtils::isoLanguage() {
  return Locale::current().languageCode();
}

// The current locale supplies both the code and the language in which the name is written. The
// result is empty when the locale has no name for the code.
std::optional<std::string> AppUtils::displayCountry() {
  const Locale locale = Locale::current();
  return locale.displayNameForCountry(locale.countryCode());
}

std::optional<std::string> AppUtils::displayLanguage() {
  const Locale locale = Locale::current();
  return locale.displayNameForLanguage(locale.languageCode());
}

std::optional<std::string> AppUtils::displayLanguage(std::string_view languageCode) {
  return Locale::current().displayNameForLanguage(languageCode);
}

// Takes the country from the current locale but the name from the English one, so the text does
// not change with the user's language. englishLanguage works the same way.
std::optional<std::string> AppUtils::englishCountry() {
  return englishLocale().displayNameForCountry(Locale::current().countryCode());
}

std::optional<std::string> AppUtils::englishLanguage() {
  return englishLocale().displayNameForLanguage(Locale::current().languageCode());
}

Locale AppUtils::englishLocale() {
  return Locale("en");
}

// ---- Class operations ----

std::optional<URL> AppUtils::createNSUrlForPathStr(std::string_view path,
                                                   std::optional<std::string_view> base) {
  // Unescaping first keeps escapes from being doubled: "a%20b c" becomes "a b c" and then
  // "a%20b%20c". An escaped delimiter such as "%26" loses its escape on the way, so texts that
  // depend on one go through openURLText instead.
  auto reescape = [](std::string_view text) -> std::optional<std::string> {
    std::optional<std::string> plain = replacePercentEscapes(text, kCFStringEncodingUTF8);
    if (!plain) return std::nullopt;
    return addPercentEscapes(*plain, kCFStringEncodingUTF8);
  };
  if (path.empty()) return std::nullopt;
  std::optional<std::string> escapedPath = reescape(path);
  if (!escapedPath) return std::nullopt;
  // An empty base is treated like no base, and the path must then be a full address by itself.
  if (!base || base->empty()) return URL::parse(*escapedPath);
  std::optional<std::string> escapedBase = reescape(*base);
  if (!escapedBase) return std::nullopt;
  std::optional<URL> baseURL = URL::parse(*escapedBase);
  if (!baseURL) return std::nullopt;
  return URL::parse(*escapedPath, *baseURL);
}

// Downloads the whole document to learn its encoding and blocks the caller meanwhile. The output
// is written only when the request ended without an error.
bool AppUtils::getStringEncoding(NSStringEncoding* encoding, std::string_view path) {
  if (!encoding) return false;
  std::optional<URL> url = createNSUrlForPathStr(path, std::nullopt);
  if (!url) return false;
  auto request = HttpRequest::requestWithURL(*url);
  request->setDefaultResponseEncoding(NSUTF8StringEncoding);
  if (isMainThread()) {
    // The answer is delivered through the main loop, so the loop runs while waiting, until
    // the request has reported its end (and let go of itself).
    auto ended = std::make_shared<bool>(false);
    // The flag is shared with the blocks rather than captured by reference, so it stays alive for
    // as long as a block does, even after this function has returned.
    request->setCompletionBlock([ended](HttpRequest&) { *ended = true; });
    request->setFailedBlock([ended](HttpRequest&) { *ended = true; });
    request->startAsynchronous();
    // The five extra seconds let the request report its own timeout first. If even that does not
    // arrive, it is detached and cancelled below.
    RunLoop::main().runUntil([&] { return *ended; }, request->timeOutSeconds() + 5);
    if (!*ended) {
      request->clearDelegatesAndCancel();
      return false;
    }
  } else {
    request->startSynchronous();
  }
  if (request->error()) return false;
  const Data& body = request->responseData();
  NSStringEncoding used = request->responseEncoding();
  const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
  // Every byte sequence is valid Latin-1, so it serves as the last resort. This also applies when
  // the server itself named UTF-8 but the bytes do not fit it.
  if (used == NSUTF8StringEncoding && !isValidUTF8(bytes)) used = NSISOLatin1StringEncoding;
  *encoding = used;
  // An empty document gives false although the encoding has been written.
  return !body.empty();
}

// The next productName or productVersion call reads the bundle again.
void AppUtils::oneTimeInit() {
  std::lock_guard lock(mutex_);
  m_productName.reset();
  m_productVersion.reset();
}

// Returns a copy made under the lock, so no caller holds a reference that setStoreHost could
// change.
std::string AppUtils::storeHost() {
  Hosts& h = hosts();
  std::lock_guard lock(h.mutex);
  return hostFrom(h.store, "QIMU_HOST_STORE", "store.example.com");
}

// Passing an empty optional removes the override, and storeHost goes back to the environment or
// the fallback.
void AppUtils::setStoreHost(std::optional<std::string> host) {
  Hosts& h = hosts();
  std::lock_guard lock(h.mutex);
  h.store = std::move(host);
}

std::string AppUtils::mapsHost() {
  Hosts& h = hosts();
  std::lock_guard lock(h.mutex);
  return hostFrom(h.maps, "QIMU_HOST_MAPS", "maps.example.com");
}

void AppUtils::setMapsHost(std::optional<std::string> host) {
  Hosts& h = hosts();
  std::lock_guard lock(h.mutex);
  h.maps = std::move(host);
}

}  // namespace qimu
