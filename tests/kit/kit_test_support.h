#pragma once
// What the kit's tests share: the UI tests' fixture (a fresh application and screen on a
// manual clock) and a screen that records the hooks the kit calls.
#include <memory>
#include <string>
#include <vector>

#include "kit/base_modal_view_controller.h"
#include "platform/foundation/app_context.h"
#include "ui/ui_test_support.h"

namespace qimu::testing {

using CallLog = std::vector<std::string>;

// Appends "<name>.<hook>" for the life-cycle hooks of the kit's base screen.
template <class Base>
class HookRecorder : public Base {
 public:
  HookRecorder(std::string name, std::shared_ptr<CallLog> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  void addObservers() override { record("addObservers"); }
  void removeObservers() override { record("removeObservers"); }
  void kw_viewDidLoad() override { record("kw_viewDidLoad"); }
  void kw_viewWillAppear(bool) override { record("kw_viewWillAppear"); }

 protected:
  void record(const std::string& call) { log_->push_back(name_ + "." + call); }

 private:
  std::string name_;
  std::shared_ptr<CallLog> log_;
};

// Takes the calls logged so far.
inline CallLog take(const std::shared_ptr<CallLog>& log) {
  CallLog out = *log;
  log->clear();
  return out;
}

}  // namespace qimu::testing
