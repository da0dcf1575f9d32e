#pragma once
// AppUtils: the application's one service object for asking the user to rate the application
// in the store, for handing addresses to the system's mail, message, telephone, browser and
// maps handlers, for the mail composer, and for the application's name, version and locale.
//
// The rating prompt counts its calls in the user defaults ("APP_STARTUP") and asks at the
// 1001st call after the count was last reset, 0.3 s later on the main run loop, one alert at a
// time; a user who chose to rate ("APP_RATED") is never asked again. Main thread.
//
// Launchers do nothing for an empty text where a text is required. Hosts of the store's review
// page and of the maps service are configuration ($QIMU_HOST_STORE, $QIMU_HOST_MAPS).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/object.h"
#include "platform/foundation/string_encoding.h"
#include "platform/net/url.h"
#include "platform/ui/ui_alert_view.h"

namespace qimu {

// The tag of the rating alert.
inline constexpr long kRatingAlertTag = 20934;
// The rating prompt's message when the caller gives none.
inline constexpr const char* kRatingDefaultMessage =
    "如果你喜欢栖木漫阅，来鼓励我们升级做得更好吧！";

class AppUtils : public Object, public UIAlertViewDelegate {
 public:
  // The application context's one object, made on first use (thread-safe); it lives as long
  // as the context and is never copied.
  static AppUtils& sharedAppUtils();
  AppUtils(const AppUtils&) = delete;
  AppUtils& operator=(const AppUtils&) = delete;

  std::string className() const override { return "AppUtils"; }

  // ---- Rating prompt ----

  // Counts one call and, at the 1001st since the last reset of the count, shows the rating
  // alert 0.3 s later. Nothing without a store identifier or once the user chose to rate.
  void ShowRatingInfo(std::optional<std::string> appID);
  void ShowRatingInfo(std::optional<std::string> appID, std::string message);
  // Shows the rating alert (no title; "下次再说" at 0, "评分" at 1; tag 20934) unless one is
  // already shown.
  void showRatingAlert(std::string message);
  // The rating alert's answer: "评分" opens the store's review page of the identifier and
  // records the rating; either button lets the alert go.
  void alertView(UIAlertView& alertView, long buttonIndex) override;

  // The bundle's display name and short version, read once and kept.
  std::string productName();
  std::string productVersion();

  // ---- Launchers ----

  // Opens the address made by createNSUrlForPathStr when the system can open it.
  void openApplicationWithUrlStr(std::string_view urlStr);
  // Opens the address in the browser; "http://" goes in front only of a text that names no
  // scheme.
  void openSafariWithUrl(std::string_view url);
  // A "mailto:" address with the copy recipient when there is one, the subject and the body
  // (its line ends made "\r\n"). Address, copy, subject and body are each escaped as one
  // component, so none of them can add or cut a field of the address.
  void sendCCMailWithAddressStr(std::string_view address, std::string_view cc,
                                std::string_view subject, std::string_view body);
  // The same with an HTML body, opened directly.
  void sendHtmlCCMailWithAddressStr(std::string_view address, std::string_view cc,
                                    std::string_view subject, std::string_view htmlBody);
  void openMapsWithAddressStr(std::string_view address, std::string_view city,
                              std::string_view state, std::string_view zip);
  void openMapsWithLatitude(double latitude, double longitude);
  void openMapsAtStartingAddress(std::string_view srcAddress, std::string_view srcCity,
                                 std::string_view srcState, std::string_view srcZip,
                                 std::string_view dstAddress, std::string_view dstCity,
                                 std::string_view dstState, std::string_view dstZip);
  // "tel:" with the cleaned number, on a device whose model name contains "iPhone".
  void placeCallWithPhoneNumStr(std::string_view phoneNumber);
  // "sms:" with the cleaned number, on a device whose model name is exactly "iPhone".
  void sendSmsTextMsgWithPhoneNumStr(std::string_view phoneNumber);

  // ---- Mail composer ----

  bool canUseMailComposer();
  // Presents a mail composer, animated and modally, from the controller, which becomes its
  // delegate. False when mail cannot be sent or the controller is missing or does not adopt
  // the composer's delegate protocol. The attachment is added only with data, a type and a
  // file name.
  bool sendComposerMailForController(const ObjectPtr& controller,
                                     std::vector<std::string> toAddresses,
                                     std::vector<std::string> ccAddresses,
                                     std::vector<std::string> bccAddresses, std::string mailBodyStr,
                                     bool isHTML, std::optional<Data> attachmentData,
                                     std::string_view attachmentMimeType,
                                     std::string_view attachmentFileName, std::string mailSubject);

  // ---- Texts ----

  // Nothing for a text of 7 characters or fewer; otherwise without "#" and "*", trimmed of
  // white space and line ends, and cut before an "x" found beyond position 11.
  std::optional<std::string> cleanUpUSPhoneNumberStr(std::string_view phoneNumber);
  // "address+city,+state" with spaces made "+", then "+zip" when there is a postal code;
  // nothing unless address, city and state are given.
  std::optional<std::string> buildMapUrlStr(std::string_view address, std::string_view city,
                                            std::string_view state, std::string_view zip);

  // ---- Locale ----

  // The current locale measures in metric units and its country is not "GB".
  bool isLocaleMetric();
  std::string isoCountry();
  std::string isoLanguage();
  std::optional<std::string> displayCountry();
  std::optional<std::string> displayLanguage();
  std::optional<std::string> displayLanguage(std::string_view languageCode);
  std::optional<std::string> englishCountry();
  std::optional<std::string> englishLanguage();
  Locale englishLocale();

  // ---- Class operations ----

  // The path fully unescaped and escaped again in UTF-8, resolved against the base treated
  // the same way when one is given. Nothing for an empty path, a text that does not unescape,
  // or a base that makes no address.
  static std::optional<URL> createNSUrlForPathStr(std::string_view path,
                                                  std::optional<std::string_view> base);
  // Reads the document at the address as text and reports its encoding: the charset the
  // server names, else UTF-8 when the bytes are UTF-8, else Latin-1. True when the text is
  // not empty and the read did not fail. Waits for the answer (on the main thread by running
  // the main loop).
  static bool getStringEncoding(NSStringEncoding* encoding, std::string_view path);

  // Forgets the cached name and version.
  void oneTimeInit();

  // Hosts (configuration): the one set, else the environment's, else the compiled-in one.
  static std::string storeHost();
  static void setStoreHost(std::optional<std::string> host);
  static std::string mapsHost();
  static void setMapsHost(std::optional<std::string> host);

 private:
  struct Shared;
  AppUtils() = default;
  // Opens the address text as it stands when the system can open it.
  static void openURLText(const std::string& text, bool checkCanOpen);
  std::shared_ptr<AppUtils> self();

  std::mutex mutex_;
  std::optional<std::string> m_productName;
  std::optional<std::string> m_productVersion;
  std::optional<std::string> m_appID;
  std::shared_ptr<UIAlertView> mAlert;
};

}  // namespace qimu
