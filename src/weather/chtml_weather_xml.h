#pragma once
// CHTMLWeatherXML: reads the weather site's city forecast page (UTF-8 HTML) into the forecast
// dictionary the weather record takes (CWCurrentData::updateYubao):
//
//   "cityid"          the city id given at creation
//   "DataReleaseTime" the release time ("" when the page has none)
//   "today"           "今天是2014年05月06日 星期二", or the release time without a full date
//   "week"            "星期二"
//   "CityName"        the city name on the page (2 to 19 characters)
//   "今天日出日落", "明天日出日落"   [sunrise, sunset]
//   "Table_<n>"       one forecast day per day node n: [day name, "白天", day word,
//                     {"高温": high}, day direction, day force, "夜间", night word,
//                     {"低温": low}, night direction, night force]
//   "dayLiveing"      the life indexes: {"ItemName", "ItemImage", "imageurl", "itemTitle",
//                     "itemTitleColor", "itemDetail"}
//
// Missing nodes or matches only leave keys or tables out; bytes that are no page with a body
// leave the result with "cityid" alone.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/model/record_coding.h"
#include "engine/parse/html_node.h"
#include "engine/parse/html_parser.h"
#include "platform/foundation/data.h"
#include "platform/foundation/value.h"

namespace qimu {

class CHTMLWeatherXML {
 public:
  CHTMLWeatherXML(OptString cityID, const std::optional<Data>& html);
  static std::unique_ptr<CHTMLWeatherXML> initWithCWID(OptString cityID,
                                                       const std::optional<Data>& html) {
    return std::make_unique<CHTMLWeatherXML>(std::move(cityID), html);
  }

  // Drops the current page (and the result), then reads the bytes as a UTF-8 page; false when
  // they give no page with a body.
  bool updateHTMLData(const std::optional<Data>& html);
  // Replaces the page; the result starts again with "cityid" alone.
  void setMHTMLParser(std::shared_ptr<HTMLParser> parser);
  const std::shared_ptr<HTMLParser>& mHTMLParser() const { return parser_; }
  bool htmlReadly() const { return parser_ != nullptr; }

  // Fills the result from the page.
  void startParser();
  // Copies of the result.
  Dictionary parserResult() const { return info_; }
  Dictionary parserCMResult() const { return info_; }

  // The life indexes under a node holding a dated "weatheH1" heading; nothing without one or
  // without any index.
  std::optional<Array> parserIndexTop(const HTMLNode& node) const;
  // One life index of a list item; nothing without its name.
  std::optional<Dictionary> parserIndexdlNode(const HTMLNode& node) const;

  // The day and night weather words of a forecast text ("多云转晴" -> 多云, 晴).
  static std::pair<OptString, OptString> splitWeatherWords(const OptString& text);

 private:
  void restartResult();
  void parseDays(const HTMLNode& body, const OptString& week);

  std::shared_ptr<HTMLParser> parser_;
  Dictionary info_;
  OptString cityID_;
  unsigned dayIndex_ = 0;
};

}  // namespace qimu
