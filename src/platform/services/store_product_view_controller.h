#pragma once
// The in-application store sheet: shows one product of the application store, found by its
// store item identifier. The sheet loads the product (its completion says whether it
// could), and tells its delegate when the user closes it. A view controller, presented
// modally by a screen and dismissed by the delegate.
//
// Headless, the store is not reached: a load succeeds for any identifier of decimal digits
// unless a test made that identifier fail, and a successful load is recorded (loadedProducts()
// and the outbox, so a person sees which product the application showed). Whether the
// platform offers the sheet at all is configuration (it does, unless turned off). Completions
// and the delegate run on the main loop. Main thread; the records are thread-safe.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/foundation/value.h"

namespace qimu {

class SKStoreProductViewController;

// The load parameter that names the product.
inline constexpr char SKStoreProductParameterITunesItemIdentifier[] = "id";
inline constexpr char SKErrorDomain[] = "SKErrorDomain";
enum SKErrorCode : long { SKErrorUnknown = 0, SKErrorStoreProductNotAvailable = 5 };

class SKStoreProductViewControllerDelegate {
 public:
  virtual ~SKStoreProductViewControllerDelegate() = default;
  // `productViewControllerDidFinish:`: the user closed the sheet; the delegate dismisses it.
  virtual void productViewControllerDidFinish(SKStoreProductViewController& controller) = 0;
};

class SKStoreProductViewController : public UIViewController {
 public:
  using LoadCompletion = std::function<void(bool result, const std::optional<Error>& error)>;

  SKStoreProductViewController() = default;
  static std::shared_ptr<SKStoreProductViewController> create();
  std::string className() const override { return "SKStoreProductViewController"; }

  // Whether the platform offers the sheet.
  static bool isAvailable();
  static void setAvailable(bool available);

  std::shared_ptr<SKStoreProductViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SKStoreProductViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Loads the product named by parameters["id"] (a number or a text of digits). The
  // completion (may be empty) hears the outcome on the main loop: true, or false with an
  // SKErrorDomain error (no identifier, one not of digits, one made to fail).
  void loadProductWithParameters(const Dictionary& parameters, LoadCompletion completion);
  // The identifier of the last load asked for ("" before any).
  const std::string& productIdentifier() const { return identifier_; }
  // The product has loaded.
  bool isLoaded() const { return loaded_; }

  // The user closes the sheet: the delegate hears it.
  void userClose();

  // The sheet's view: a bar with the close button ("完成", which calls userClose) and a line
  // naming the product once it has loaded.
  void viewDidLoad() override;

  // Test switches: how long loads take, and identifiers whose load fails with `error`.
  static void setLoadDelay(double seconds);
  static void setLoadFailure(const std::string& identifier, Error error);
  // Identifiers loaded successfully, oldest first.
  static std::vector<std::string> loadedProducts();

 private:
  void showProduct();
  std::weak_ptr<SKStoreProductViewControllerDelegate> delegate_;
  std::string identifier_;
  bool loaded_ = false;
  std::shared_ptr<UILabel> productLabel_;
};

}  // namespace qimu
