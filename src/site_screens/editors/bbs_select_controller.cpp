/*
 * Picks a main plate through a second instance of this same class. gotoSubSelectController fills
 * that instance with mainPlates and makes this one its delegate; the choice comes back through
 * BBSBaseSelectControllerDidSelectedType and is kept in unionInfo_.
 */
#include "site_screens/editors/bbs_select_controller.h"

#include <utility>

#include "common/app/utility.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {

std::vector<Value> BBSSelectController::mainPlates() {
  static const std::pair<const char*, const char*> kPlates[] = {
      {"五花八门", "1"}, {"社会杂谈", "2"}, {"原创文学", "3"},   {"爱聊", "4"},
      {"情感婚嫁", "5"}, {"潮流搭配", "6"}, {"吃喝玩乐", "7"},   {"体育聚焦", "8"},
      {"暴笑溪鸣", "9"}, {"原创区", "148"}, {"聚焦天下", "200"}, {"游戏部落", "195"},
      {"流行语", "212"},
  };
  std::vector<Value> plates;
  for (const auto& [name, id] : kPlates) {
    plates.emplace_back(Dictionary{{name, Value(std::string(id))}});
  }
  return plates;
}

void BBSSelectController::gotoSubSelectController() {
  auto plates = Utility::loadNib<BBSSelectController>(kInterfaceFile);
  if (!plates) return;
  // The delegate is held weakly, so the pushed list does not keep this selector alive.
  // shared_from_this needs this selector to be owned by a shared_ptr already.
  plates->setMSelectDelegate(std::weak_ptr<BBSBaseTypeSelectDelegate>(
      std::static_pointer_cast<BBSSelectController>(shared_from_this())));
  plates->setMDataSource(mainPlates());
  plates->setMNavTitle(std::string("选择主题"));
  plates->setNSelectedIndex(0);
  if (auto navigation = navigationController()) navigation->pushViewController(plates, true);
}

void BBSSelectController::BBSBaseSelectControllerDidSelectedType(BBSBaseSelectController&,
                                                                 const Value& entry, long) {
  // An entry that is not a dictionary leaves the earlier choice in place.
  if (const Dictionary* plate = entry.dictionary()) unionInfo_ = *plate;
}

}  // namespace qimu
