/*
 * Carries a single answer, a picture or a cancel, from the picker to its delegate. Both choose and
 * cancel go through the answered_ flag, so whichever succeeds first settles the picker. Source
 * availability and the queue of scripted picks live in state shared through the application
 * context, under one mutex; viewDidAppear takes the next scripted pick and feeds it to the same
 * two methods a person's action would use.
 */
#include "platform/services/ui_image_picker_controller.h"

#include <mutex>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/image_picker_view.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

namespace {

struct PickerState {
  std::mutex mutex;
  bool library = true;
  bool camera = false;
  bool album = true;
  // Waiting answers, oldest first; an entry without a path stands for a cancel.
  std::deque<std::optional<std::string>> picks;
};

PickerState& pickerState() {
  return AppContext::current().state<PickerState>();
}

// Returns a reference so that one switch serves both reading and writing. The caller must hold the
// state's mutex for as long as it uses the reference.
bool& availability(PickerState& s, UIImagePickerControllerSourceType type) {
  switch (type) {
    case UIImagePickerControllerSourceType::Camera: return s.camera;
    case UIImagePickerControllerSourceType::SavedPhotosAlbum: return s.album;
    case UIImagePickerControllerSourceType::PhotoLibrary: break;
  }
  return s.library;
}

}  // namespace

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
  std::lock_guard lock(pickerState().mutex);
  return availability(pickerState(), type);
}

void UIImagePickerController::setSourceTypeAvailable(UIImagePickerControllerSourceType type,
                                                     bool available) {
  std::lock_guard lock(pickerState().mutex);
  availability(pickerState(), type) = available;
}

bool UIImagePickerController::setSourceType(UIImagePickerControllerSourceType type) {
  if (!isSourceTypeAvailable(type)) {
    qlog("UIImagePickerController: source " + std::to_string(static_cast<int>(type)) +
         " is not available");
    return false;
  }
  sourceType_ = type;
  return true;
}

// The checks come before the flag is set, so a refused file leaves the picker open for another
// try. Error code 2 means already answered, 1 means the file is not a picture.
Result<void> UIImagePickerController::choose(const std::string& path) {
  if (answered_) return Error::withDescription("UIImagePickerController", 2, "already answered");
  std::optional<UIImage> image = UIImage::fromFile(path);
  if (!image) return Error::withDescription("UIImagePickerController", 1, "not a picture: " + path);
  // Set before the delegate is called, so a cancel() or choose() made from inside the callback
  // cannot produce a second answer.
  answered_ = true;
  // The delegate may release the picker while handling the answer; this holds it until the method
  // returns.
  auto keep = shared_from_this();
  if (auto d = delegate()) {
    d->imagePickerController(*this, UIImagePickerInfo{"public.image", std::move(*image),
                                                      "file://" + path});
  }
  return {};
}

void UIImagePickerController::cancel() {
  if (answered_) return;
  answered_ = true;
  auto keep = shared_from_this();
  if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

void UIImagePickerController::loadView() {
  setView(std::make_shared<ImagePickerView>(
      UIScreen::mainScreen()->bounds(),
      std::static_pointer_cast<UIImagePickerController>(shared_from_this())));
}

void UIImagePickerController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // Two levels: the outer one is filled once an entry is taken from the queue, the inner one is
  // empty when that entry is a cancel.
  std::optional<std::optional<std::string>> pick;
  {
    std::lock_guard lock(pickerState().mutex);
    // A picker that appears again after its answer leaves the queue untouched for the next picker.
    if (answered_ || pickerState().picks.empty()) return;
    pick = std::move(pickerState().picks.front());
    pickerState().picks.pop_front();
  }
  std::weak_ptr<UIImagePickerController> weak =
      std::static_pointer_cast<UIImagePickerController>(shared_from_this());
  // Deferred to the main loop so the delegate is not called from within viewDidAppear. The weak
  // reference means a picker released in the meantime is simply skipped, though its entry is
  // already used up.
  RunLoop::main().performAfter(0, this, [weak, path = *pick] {
    auto self = weak.lock();
    if (!self) return;
    if (!path) {
      self->cancel();
      return;
    }
    if (auto chosen = self->choose(*path); !chosen) {
      qlog("UIImagePickerController: scripted pick refused: " +
           chosen.error().localizedDescription());
      // A refused script ends as a cancel, so the delegate still gets an answer; if the picker was
      // answered meanwhile, this does nothing.
      self->cancel();
    }
  });
}

void UIImagePickerController::scriptPick(std::optional<std::string> path) {
  std::lock_guard lock(pickerState().mutex);
  pickerState().picks.push_back(std::move(path));
}


}  // namespace qimu
