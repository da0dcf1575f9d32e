#pragma once
// AppPrompt: one application the prompt centre knows: the running application (type 1, its
// update) or a promoted application of the maker (type 0). An entry looks its current version
// up at the application store itself and reports to its delegate, the centre; it is kept in
// a keyed archive.
//
// Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/date.h"
#include "platform/foundation/error.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/net/http_request.h"

namespace qimu {

class AppPrompt;

class AppPromptDelegate {
 public:
  virtual ~AppPromptDelegate() = default;
  virtual void AppPromptUpdateDidFinished(AppPrompt& app, const std::optional<Error>& error) = 0;
};

class AppPrompt : public Object, public Coding {
 public:
  // A new entry: may prompt, no message, a promotion for any device, version text "1.0".
  AppPrompt();
  ~AppPrompt() override;
  std::string className() const override { return "AppPrompt"; }

  void encodeWithCoder(KeyedArchiver& coder) const override;
  // Reads into an empty entry (the defaults of a new entry do not apply).
  void initWithCoder(KeyedUnarchiver& coder) override;

  // Starts a look-up when one is due; true while one runs or when one was started.
  bool updateIfNeed(const std::shared_ptr<AppPromptDelegate>& delegate);
  // Starts the store look-up.
  bool update();
  bool updating() const;
  void cancel();
  // The look-up address of the entry's store identifier and the user's country.
  std::optional<std::string> defaultAPPURL() const;
  std::optional<std::string> appUserReviewURL() const;
  // The store identifier as a number; none when it is missing or empty.
  std::optional<int64_t> numberID() const;
  std::optional<std::string> getAppVersion() const;
  void setAppVersion(const std::optional<std::string>& version);
  bool appExistInAppStore() const { return getAppVersion().has_value(); }
  // The application is on the device (its own address can be opened).
  bool Installed() const;
  bool canPromptAtDate() const;
  void setPromptState(bool value) { canPrompt = value; }
  void setIsChanged(bool changed);

  bool isChanged = false;
  bool canPrompt = true;
  std::optional<Date> lastUpdateDate;
  Dictionary appInfo;
  bool hasAppInfo = false;
  std::optional<std::string> inURLSchemes;
  std::optional<std::string> appid;
  std::optional<std::string> appURL;
  std::optional<Date> lastPromptDate;
  std::optional<std::string> promptMessage;
  std::optional<std::string> appPushVersion = std::string("1.0");
  std::optional<std::string> appName;
  std::optional<std::string> appLastPromptVersion;
  int promptType = 0;
  int prompDeviceTtype = 0;

 private:
  void lookupFinished(HttpRequest& request);
  void lookupFailed(HttpRequest& request);
  std::shared_ptr<AppPromptDelegate> delegate() const { return delegate_.lock(); }

  std::shared_ptr<HttpRequest> mRequest_;
  std::weak_ptr<AppPromptDelegate> delegate_;
};

using AppPromptPtr = std::shared_ptr<AppPrompt>;

}  // namespace qimu
