#pragma once
// PostNewThreadViewController: the site's new-topic composer. It offers pictures, phrases and
// smilies, takes up to 10 pictures, loads the site's board tree into the settings when there
// is none yet, and chooses a union's plate for a union post (unionInfo). The application
// delegate opens it from the interface file "NewThreadViewController" and is its sender.
// Main thread.
#include <memory>
#include <optional>
#include <string>

#include "screens/editors/bbs_new_thread_view_controller.h"
#include "site_screens/editors/bbs_select_controller.h"

namespace qimu {

class PostNewThreadViewController : public BBSNewThreadViewController {
 public:
  static constexpr char kInterfaceFile[] = "NewThreadViewController";

  PostNewThreadViewController() = default;
  std::string className() const override { return "PostNewThreadViewController"; }

  // The plate of a union post: the one chosen in the plate list of the union selector the
  // board came from (chosen after the union row was tapped), else the one set.
  const std::optional<Dictionary>& unionInfo() const {
    return unionSelector_ ? unionSelector_->unionInfo() : unionInfo_;
  }
  void setUnionInfo(std::optional<Dictionary> info) {
    unionInfo_ = std::move(info);
    unionSelector_.reset();
  }

  bool enableCameraInput() override { return true; }
  bool enableWordInput() override { return true; }
  bool enableSmailInput() override { return true; }
  unsigned long defaultMaxImageNumber() override { return 10; }
  void addImageInfoToReplayTextField(const BBSPostImage& image) override;
  std::shared_ptr<BBSBaseSelectController> selectAreaTopicViewController() override;
  // A list of the user's unions is titled "选择联盟" and leads on to the plates.
  void prepareTopicSelector(BBSBaseSelectController& selector) override;
  // The site's fixed board tree becomes the settings' board tree; the first area and its
  // board are chosen, or the alert "错误,无法发表主题。" says there is none.
  void reloadTopicList() override;
  // A board chosen from the site's selector: its plate is the one that selector's plate list
  // holds when the post is sent.
  void BBSBaseSelectControllerDidSelectedType(BBSBaseSelectController& selector,
                                              const Value& entry, long index) override;

 private:
  std::optional<Dictionary> unionInfo_;
  std::shared_ptr<BBSSelectController> unionSelector_;
};

}  // namespace qimu
