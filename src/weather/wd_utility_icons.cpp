// The weather icons: each word of the weather site has one icon file, "001" ... "023".
#include <map>
#include <string>

#include "platform/graphics/ui_image_drawing.h"
#include "weather/wd_utility.h"

namespace qimu {

namespace {

// The lambda fills the map on the first call; C++ makes that initialisation thread-safe, and later
// calls only read. The table is grouped by icon because several words may share one, while the map
// is keyed by word for the lookup.
const std::map<std::string, std::string, std::less<>>& weatherIconCodes() {
  static const std::map<std::string, std::string, std::less<>> codes = [] {
    const struct {
      const char* code;
      std::initializer_list<const char*> words;
    } table[] = {
        {"001", {"晴", "晴间多云"}},
        {"002", {"多云"}},
        {"003", {"阴"}},
        {"004", {"阵雨"}},
        {"005", {"雷阵雨"}},
        {"006", {"雷阵雨伴有冰雹"}},
        {"007", {"雨夹雪"}},
        {"008", {"小雨"}},
        {"009", {"中雨", "小到中雨"}},
        {"010", {"大雨", "中到大雨"}},
        // Heavy to torrential rain shows the torrential rain icon.
        {"011", {"暴雨", "大到暴雨"}},
        {"012", {"特大暴雨"}},
        {"013", {"阵雪"}},
        {"014", {"小雪"}},
        {"015", {"中雪", "小到中雪"}},
        {"016", {"大雪", "中到大雪", "大到暴雪"}},
        {"017", {"暴雪"}},
        {"018", {"雾", "霾"}},
        {"019", {"冻雨"}},
        {"020", {"沙尘暴"}},
        {"021", {"浮尘"}},
        {"022", {"扬沙"}},
        {"023", {"强沙尘暴"}},
    };
    std::map<std::string, std::string, std::less<>> built;
    for (const auto& row : table) {
      // emplace keeps an existing entry, so a word added under a second icon would stay with the
      // earlier one. No word is repeated now.
      for (const char* word : row.words) built.emplace(word, row.code);
    }
    return built;
  }();
  return codes;
}

}  // namespace

OptString WDUtility::ImageNameOfWeatherState(const OptString& state, bool /*useNight*/) {
  if (!state) return std::nullopt;
  const auto& codes = weatherIconCodes();
  // The whole word must match: "小雨" gives "008.png", but "小雨转晴" is not found.
  auto found = codes.find(*state);
  if (found == codes.end()) return std::nullopt;
  return found->second + ".png";
}

std::optional<UIImage> WDUtility::ImageOfWeatherState(const OptString& state, bool useNight) {
  // The default picture is for an absent word only; an empty or unknown one gets no image from the
  // lookup below.
  if (!state) return imageNamed("default_status.png");
  auto name = ImageNameOfWeatherState(state, useNight);
  if (!name) return std::nullopt;
  return imageNamed(*name);
}

}  // namespace qimu
