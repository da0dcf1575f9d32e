/*
 * Fits the shared new-topic composer to the site: pictures enter the text as the site's markup,
 * and boards are picked through the site's own selector. Reloading parses the board tree into the
 * shared settings and preselects the first area. A selector that reports a chosen board is kept,
 * because unionInfo() reads the plate from it when asked rather than at the moment of choice.
 */
#include "site_screens/editors/post_new_thread_view_controller.h"

#include "engine/app/settings.h"
#include "kit/nl_base_alert.h"
#include "platform/ui/ui_alert_view.h"
#include "site/parse/kiv_index_parser.h"
#include "site_screens/editors/bbs_select_controller.h"
#include "site_screens/editors/kiv_reply_text_view_controller_iphone.h"

namespace qimu {

void PostNewThreadViewController::addImageInfoToReplayTextField(const BBSPostImage& image) {
  addTextToReplayTextField(sitePictureMarkup(image.mImageServerURL.value_or(std::string())));
}

std::shared_ptr<BBSBaseSelectController>
PostNewThreadViewController::selectAreaTopicViewController() {
  return std::make_shared<BBSSelectController>();
}

void PostNewThreadViewController::prepareTopicSelector(BBSBaseSelectController& selector) {
  auto* site = dynamic_cast<BBSSelectController*>(&selector);
  // The index "unionId" marks the union area; for another area, or a selector of another class,
  // the selector is left untouched.
  if (!site || !selectArea() || selectArea()->index != "unionId") return;
  site->setMNavTitle(std::string("选择联盟"));
  site->setIsUnion(true);
}

void PostNewThreadViewController::reloadTopicList() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  kivIndexParser parser;
  settings->setBbsArray(parser.getAllAreas());
  settings->saveSetting();
  hideMBActive();
  std::optional<BBSAreaList> areas = settings->bbsArray();
  // A missing list and an empty one both end in the alert, since front() needs at least one area.
  if (areas && !areas->empty()) {
    chooseArea(areas->front());
    if (mTableView()) mTableView()->reloadData();
    return;
  }
  UIAlertView::create(std::string("错误"), std::string("错误,无法发表主题。"), {},
                      std::string("确定"))
      ->show();
}

void PostNewThreadViewController::BBSBaseSelectControllerDidSelectedType(
    BBSBaseSelectController& selector, const Value& entry, long index) {
  BBSNewThreadViewController::BBSBaseSelectControllerDidSelectedType(selector, entry, index);
  if (!entry.objectAs<BBSTopic>()) return;
  // The plate list opens only after the union row was tapped: the selector is kept, so the
  // plate chosen there is the one sent.
  if (auto site = std::dynamic_pointer_cast<BBSSelectController>(selector.weak_from_this().lock())) {
    // The test before this covers two cases: a selector that no shared_ptr owns, for which lock()
    // gives null, and one of another class.
    unionSelector_ = std::move(site);
  }
}

}  // namespace qimu
