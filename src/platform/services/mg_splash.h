#pragma once
// The ad mediation service's splash: made with the application key, a delegate and the
// window it covers; asked to request a splash, it shows the ad source's answer over the
// window until the person closes it.
//
// Off by default: with the ad source off nothing is requested and nothing shows. Main
// thread; create with std::make_shared.
#include <memory>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"

namespace qimu {

class MGSplash;
class UIWindow;
class UIView;
struct AdAnswer;

class MGSplashDelegate {
 public:
  virtual ~MGSplashDelegate() = default;
  virtual void splashDidPresent(MGSplash& splash) { (void)splash; }
  virtual void splashDidFail(MGSplash& splash, const Error& error) { (void)splash, (void)error; }
  virtual void splashDidDismiss(MGSplash& splash) { (void)splash; }
};

class MGSplash : public Object {
 public:
  MGSplash(std::string appKey, std::weak_ptr<MGSplashDelegate> delegate,
           std::weak_ptr<UIWindow> window);
  ~MGSplash() override;
  std::string className() const override { return "MGSplash"; }

  const std::string& appKey() const { return appKey_; }
  std::shared_ptr<MGSplashDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MGSplashDelegate> d) { delegate_ = std::move(d); }

  void requestSplash();
  // The view covering the window while the splash shows.
  std::shared_ptr<UIView> splashView() const { return view_; }
  // The person closes the splash.
  void dismiss();

 private:
  void answer(const AdAnswer& answer);

  std::string appKey_;
  std::weak_ptr<MGSplashDelegate> delegate_;
  std::weak_ptr<UIWindow> window_;
  std::shared_ptr<UIView> view_;
};

}  // namespace qimu
