/*
 * Picks a tab's icon from its title through a fixed word table. tabBarItem takes the title,
 * iconBaseForTitle finds the first matching row, and iconResource adds the suffixes before the
 * image is loaded by name.
 */
#include "kit/kw_bbs_tab_bar_controller.h"

#include <initializer_list>

#include "common/text/nsstring_filter.h"
#include "engine/app/settings.h"
#include "platform/graphics/ui_image_drawing.h"

namespace qimu {
namespace {

// words doesn't own its strings' array. That holds for rows initialised in place at namespace
// scope; a list assigned from a temporary would dangle.
struct IconRow {
  std::initializer_list<const char*> words;
  const char* base;
};

// Rows are tested in order, and the words of a row in their order.
const IconRow kIconRows[] = {
    {{"热帖", "头条", "主页", "排行榜"}, "tab_site_hot"},
    {{"聚焦", "测评", "评测", "云雀岭", "联盟", "澜数码"}, "tab_bbs_site"},
    {{"书签"}, "tab_site_mark"},
    {{"设置"}, "tab_bbs_setting"},
    {{"版块", "分类"}, "tab_site_topic"},
    {{"搜索"}, "tab_bbs_search"},
    {{"图"}, "tab_bbs_photo"},
};

}  // namespace

std::optional<std::string> KWBBSTabBarController::iconBaseForTitle(const std::string& title) {
  for (const IconRow& row : kIconRows) {
    for (const char* word : row.words) {
      // Row order settles ties: a title with both 搜索 and 图 gets tab_bbs_search.
      if (isContainOfString(title, word)) return std::string(row.base);
    }
  }
  return std::nullopt;
}

std::string KWBBSTabBarController::iconResource(const std::string& base, bool night,
                                                bool selected) {
  return base + (night ? "_nt" : "") + (selected ? "_s" : "") + ".png";
}

std::optional<UIImage> KWBBSTabBarController::tabBarItem(const std::shared_ptr<UITabBarItem>& item,
                                                         long /*index*/, bool selected) {
  if (!item || !item->title()) return std::nullopt;
  std::optional<std::string> base = iconBaseForTitle(*item->title());
  if (!base) return std::nullopt;
  // The night setting is read on each call, so an image obtained earlier keeps its old variant.
  return imageNamed(iconResource(*base, Settings::defaultSetting()->night(), selected));
}

}  // namespace qimu
