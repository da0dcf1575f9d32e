/*
 * Keeps the Chinese and English wording of each platform text in one table and picks between them
 * by language. The enumeration value is the index into the table, and a compile-time check keeps
 * the two in step, so a lookup needs no search. Without a given language, the main bundle's region
 * is read again on each call.
 */
#include "platform/ui/platform_texts.h"

#include "platform/foundation/app_home.h"
#include "platform/foundation/ascii_text.h"

namespace qimu {
namespace {

// The `text` field serves the order check alone; lookups go by position.
struct PlatformTextEntry {
  PlatformText text;
  const char* chinese;
  const char* english;
};

// In the order of the enumeration: entry i is PlatformText i.
constexpr PlatformTextEntry kPlatformTextTable[] = {
    {PlatformText::Delete, "删除", "Delete"},
    {PlatformText::Cancel, "取消", "Cancel"},
    {PlatformText::Done, "完成", "Done"},
    {PlatformText::Edit, "编辑", "Edit"},
    {PlatformText::Save, "存储", "Save"},
    {PlatformText::Undo, "撤销", "Undo"},
    {PlatformText::Redo, "重做", "Redo"},
    {PlatformText::Back, "返回", "Back"},
    {PlatformText::Send, "发送", "Send"},
    {PlatformText::Cut, "剪切", "Cut"},
    {PlatformText::Copy, "拷贝", "Copy"},
    {PlatformText::Paste, "粘贴", "Paste"},
    {PlatformText::Select, "选择", "Select"},
    {PlatformText::SelectAll, "全选", "Select All"},
    {PlatformText::SpaceKey, "空格", "space"},
    {PlatformText::ReturnKey, "换行", "return"},
    {PlatformText::Camera, "相机", "Camera"},
    {PlatformText::CameraRoll, "相机胶卷", "Camera Roll"},
    {PlatformText::Photos, "照片", "Photos"},
    {PlatformText::More, "更多", "More"},
    {PlatformText::Favorites, "个人收藏", "Favorites"},
    {PlatformText::Featured, "精选", "Featured"},
    {PlatformText::TopRated, "评价最高", "Top Rated"},
    {PlatformText::Recents, "最近", "Recents"},
    {PlatformText::Contacts, "通讯录", "Contacts"},
    {PlatformText::History, "历史记录", "History"},
    {PlatformText::Bookmarks, "书签", "Bookmarks"},
    {PlatformText::Search, "搜索", "Search"},
    {PlatformText::Downloads, "下载", "Downloads"},
    {PlatformText::MostRecent, "最新", "Most Recent"},
    {PlatformText::MostViewed, "浏览最多", "Most Viewed"},
};

// The loop catches swapped entries and gaps, and the last line catches entries missing at the end:
// MostViewed is 30, so the table must have 31 entries. That line names the last enumerator, so a
// value added after it has to take its place there.
constexpr bool platformTextTableInOrder() {
  for (size_t i = 0; i < std::size(kPlatformTextTable); ++i) {
    if (static_cast<size_t>(kPlatformTextTable[i].text) != i) return false;
  }
  return static_cast<size_t>(PlatformText::MostViewed) + 1 == std::size(kPlatformTextTable);
}
static_assert(platformTextTableInOrder(), "one entry per platform text, in the enumeration's order");

}  // namespace

PlatformLanguage platformLanguageOfRegion(std::string_view region) {
  const std::string lower = asciiLowercase(region);
  // A bare prefix test would be too wide: "zh" must stand alone or be followed by a separator.
  // "ZH-Hant" is Chinese after lowercasing, while "zha" falls through to English.
  const bool chinese = lower == "zh" || lower.starts_with("zh_") || lower.starts_with("zh-") ||
                       lower == "chinese";
  return chinese ? PlatformLanguage::Chinese : PlatformLanguage::English;
}

PlatformLanguage platformLanguage() {
  return platformLanguageOfRegion(
      Bundle::main().objectForInfoDictionaryKey("CFBundleDevelopmentRegion").stringValue());
}

std::string platformText(PlatformText text, PlatformLanguage language) {
  // Indexed without a range check, so `text` must be one of the enumerators.
  const PlatformTextEntry& entry = kPlatformTextTable[static_cast<size_t>(text)];
  return language == PlatformLanguage::Chinese ? entry.chinese : entry.english;
}

std::string platformText(PlatformText text) { return platformText(text, platformLanguage()); }

}  // namespace qimu
