/*
 * Turns a weather page into a dictionary with the release time, today's date, city name, sun
 * times, one table per forecast day and a list of living indices. updateHTMLData must accept a
 * page before startParser has anything to read. startParser settles the date and weekday first,
 * because parseDays derives the day names from the weekday. Missing page parts travel as nullopt
 * through the small helpers, and each step decides whether to leave its key out, write an empty
 * text or skip the entry.
 */
#include "weather/chtml_weather_xml.h"

#include <vector>

#include "common/dates/nsdate_ex.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/ustring.h"
#include "weather/nsdate_cweather.h"
#include "weather/nsstring_cweather.h"
#include "weather/weather_hosts.h"
#include "weather/weather_text.h"

namespace qimu {

namespace {

using weather_text::firstCapture;

// Like the other helpers here, passes a missing text on as missing, so look-ups can be chained
// without a check at each step. An empty text stays distinct from a missing one.
OptString cleaned(const OptString& text) {
  if (!text) return std::nullopt;
  return filterAllWarningString(*text);
}

OptString trimmed(const OptString& text) {
  if (!text) return std::nullopt;
  return filterControlString(*text);
}

OptString capture(const OptString& text, const std::string& pattern, size_t group = 1) {
  if (!text) return std::nullopt;
  return firstCapture(*text, pattern, group);
}

OptString attributeOf(const std::optional<HTMLNode>& node, std::string_view name) {
  if (!node) return std::nullopt;
  return node->getAttributeNamed(name);
}

OptString contentsOf(const std::optional<HTMLNode>& node) {
  if (!node) return std::nullopt;
  return node->contents();
}

OptString allContentsOf(const std::optional<HTMLNode>& node) {
  if (!node) return std::nullopt;
  return node->allContents();
}

std::optional<HTMLNode> find(const std::optional<HTMLNode>& node, std::string_view query) {
  if (!node) return std::nullopt;
  return node->nodeForXPath(query);
}

// Separators count only where they do not open the text.
bool has(const std::string& text, std::string_view separator) {
  return weather_text::contains(text, separator) && !weather_text::hasPrefix(text, separator);
}

// Without the separator the text comes back whole.
std::string cutBefore(const std::string& text, std::string_view separator) {
  return weather_text::contains(text, separator) ? weather_text::before(text, separator) : text;
}

// Part `index` of the text split at the separator, trimmed; nothing when there is no such part.
OptString part(const std::string& text, std::string_view separator, size_t index) {
  auto parts = weather_text::split(text, separator);
  if (index >= parts.size()) return std::nullopt;
  return trimWhitespaceAndNewlines(parts[index]);
}

Value temperatureEntry(const char* key, const std::string& text) {
  Dictionary entry;
  entry.set(key, text);
  return Value(std::move(entry));
}

// The sunrise and sunset of one day block: [up, down] when both read.
std::optional<Array> sunTimes(const std::optional<HTMLNode>& block) {
  OptString up = capture(cleaned(contentsOf(find(block, "//p[@class='sunUp']"))),
                         "(\\d{1,2}:\\d{1,2})");
  OptString down = capture(cleaned(contentsOf(find(block, "//p[@class='sunDown']"))),
                           "(\\d{1,2}:\\d{1,2})");
  // Both times or nothing, so a reader of the pair never meets a single time.
  if (!up || !down) return std::nullopt;
  return Array{Value(*up), Value(*down)};
}

}  // namespace

// The parse result is not reported from here. If the page is refused, no parser is kept and
// startParser leaves the dictionary with at most the city id.
CHTMLWeatherXML::CHTMLWeatherXML(OptString cityID, const std::optional<Data>& html)
    : cityID_(std::move(cityID)) {
  restartResult();
  updateHTMLData(html);
}

// Leaves only the city id, and not even that key when there is no id.
void CHTMLWeatherXML::restartResult() {
  info_ = Dictionary();
  if (cityID_) info_.set("cityid", *cityID_);
}

// Changing the parser drops the results too, so tables of an earlier page cannot mix with those of
// the next.
void CHTMLWeatherXML::setMHTMLParser(std::shared_ptr<HTMLParser> parser) {
  parser_ = std::move(parser);
  restartResult();
}

// The old parser and its results go before the new page is tried, so a false return leaves nothing
// of the previous page behind.
bool CHTMLWeatherXML::updateHTMLData(const std::optional<Data>& html) {
  setMHTMLParser(nullptr);
  HTMLParser::Bytes bytes;
  if (html) bytes = std::span<const uint8_t>(html->data(), html->size());
  Error error;  // code 0 until the parser reports one
  auto parser = HTMLParser::initWithUtf8Data(bytes, &error);
  // A page counts only if the parser exists, reported no error and found a body; parser_ stays
  // null otherwise.
  if (!parser || error.code != 0 || !parser->body()) return false;
  parser_ = std::move(parser);
  return true;
}

// Date parts are gathered from several places in order of preference, and a later source fills
// only what is still missing. It does not clear the dictionary itself; that happens when the page
// or parser is set.
void CHTMLWeatherXML::startParser() {
  dayIndex_ = 0;
  if (!parser_) return;
  std::optional<HTMLNode> body = parser_->body();
  if (!body) return;

  // ---- Dates: the update stamp, the title, the update time ----
  OptString stamp =
      attributeOf(find(body, "//div[@id='tabDays']//input[contains(@id,'update_time')]"), "value");
  OptString year, month, day, dateText, week, release;
  const std::string ymd = "(\\d{4})(\\d{2})(\\d{2})";
  // The pattern needs eight digits in a row, so when the year matches the month and day do too.
  if (auto y = capture(stamp, ymd, 1)) {
    year = y;
    month = capture(stamp, ymd, 2);
    day = capture(stamp, ymd, 3);
    if (year && month && day) dateText = *year + "-" + *month + "-" + *day;
  }

  OptString title =
      attributeOf(find(body, "//div[@id='tabDays']//input[@id='hidden_title']"), "value");
  week = capture(title, "(星期\\S+)\\s*");
  if (!week) week = capture(title, "(周\\S+)\\s*");
  // A title with "3月15" gives month 3 and day 15, without the leading zeros that the stamp's parts
  // carry.
  if (!month) month = capture(title, "(\\d{1,2})月(\\d{1,2})", 1);
  if (!day) day = capture(title, "(\\d{1,2})月(\\d{1,2})", 2);

  OptString updateTime =
      cleaned(contentsOf(find(body, "//div[@id='tabDays']//p[@class='updataTime']")));
  // Any one character is accepted between hours and minutes, so the kind of colon does not matter.
  release = capture(updateTime, "(\\d{2,4}-\\d{1,2}-\\d{1,2}\\s+\\d{1,2}.{1}\\d{1,2})");
  if (release) {
    const std::string dashed = "(\\d{4})-(\\d{1,2})-(\\d{1,2})";
    if (!dateText) dateText = capture(release, "(\\d{2,4}-\\d{1,2}-\\d{1,2})");
    if (!year) year = capture(stamp, dashed, 1);
    if (!month) month = capture(title, dashed, 2);
    if (!day) day = capture(title, dashed, 3);
  }
  if (!year) year = capture(release, "(\\d{2,4})-(\\d{1,2})-(\\d{1,2})", 1);
  // Last resort: the title supplies only month and day, so the current year completes the date.
  if (!year) year = std::to_string(getYear(Date::now()));
  if (!dateText && year && month && day) dateText = *year + "-" + *month + "-" + *day;
  // The weekday is worked out from the date only when the title named none; a date that cannot be
  // read or an empty name leaves it missing.
  if (!week && dateText) {
    if (auto date = MDateFromString(*dateText, "yyyy-MM-dd")) {
      std::string name = stringZHOUWeekFromInt(weekdayNumber(*date));
      if (!name.empty()) week = name;
    }
  }

  // ---- Header keys ----
  info_.set("DataReleaseTime", release.value_or(""));
  OptString xingqi;
  if (week && weather_text::contains(*week, "周")) {
    xingqi = filterAllWarningString("星期" + filterStringToNull(*week, "周"));
  }
  // Needs all three date parts; otherwise the raw release time stands in, and with neither the key
  // is left out.
  if (year && month && day) {
    info_.set("today",
              "今天是" + *year + "年" + *month + "月" + *day + "日 " + xingqi.value_or(""));
  } else if (release) {
    info_.set("today", *release);
  }
  if (week && xingqi) info_.set("week", *xingqi);

  // The first heading level present on the page decides, in the order h2, h1, h3. If its text is
  // missing or of unfit length the other levels are not tried.
  for (const char* query : {"//div[@class='box']//div[contains(@class,'cityName')]//h2",
                            "//div[@class='box']//div[contains(@class,'cityName')]//h1",
                            "//div[@class='box']//div[contains(@class,'cityName')]//h3"}) {
    auto node = find(body, query);
    if (!node) continue;
    OptString name = cleaned(node->contents());
    if (name) {
      // Length is counted in characters, not bytes: "北京" is 2 characters but 6 bytes in UTF-8, and
      // just passes.
      size_t length = weather_text::characterCount(*name);
      if (length >= 2 && length <= 19) info_.set("CityName", *name);
    }
    break;
  }

  if (auto today = sunTimes(
          find(body, "//div[@class='box']//div[@id='tabDays']/div[contains(@class,'m1')]"))) {
    info_.set("今天日出日落", std::move(*today));
  }
  if (auto tomorrow = sunTimes(
          find(body, "//div[@class='box']//div[@id='tabDays']/div[contains(@class,'m2')]"))) {
    info_.set("明天日出日落", std::move(*tomorrow));
  }

  parseDays(*body, week);

  if (auto zs = find(body, "//div[@id='aboutZS']")) {
    if (auto lives = parserIndexTop(*zs)) info_.set("dayLiveing", std::move(*lives));
  }
}

// Writes one "Table_n" per list entry, where n is the entry's place on the page. A page without
// the list adds no tables.
void CHTMLWeatherXML::parseDays(const HTMLNode& body, const OptString& week) {
  auto nodes = body.nodesForXPath(
      "//div[@class='box']//div[@id='tabDays']/div[contains(@class,'m3')][@id='7d']"
      "//li[contains(@class,'dn')]");
  if (!nodes) return;
  OptString previous;  // the name of the day before
  for (size_t n = 0; n < nodes->size(); ++n) {
    const HTMLNode& node = (*nodes)[n];
    auto next = [](const OptString& name) -> OptString {
      if (!name) return std::nullopt;
      return nextDayWeekCNString(*name);
    };

    // Day name.
    OptString heading = cleaned(allContentsOf(node.nodeForXPath("//h1")));
    OptString name;
    // The first two days are named from the weekday, not from their headings; later ones use their
    // own heading. The running name still advances at each later day: if today is Friday, day 2
    // moves it to Sunday, so a day 3 without a heading is named as Monday.
    if (hasText(heading)) {
      if (n == 0) {
        name = week;
        previous = week;
      } else if (n == 1) {
        name = next(week);
        previous = name;
      } else {
        name = heading;
        previous = next(previous);
      }
    } else {
      previous = next(previous);
      name = previous;
    }

    // Weather words, temperatures, wind.
    auto [dayWord, nightWord] =
        splitWeatherWords(cleaned(allContentsOf(node.nodeForXPath("/p[@class='wea']"))));
    OptString high = trimmed(allContentsOf(node.nodeForXPath("/p[contains(@class,'tem1')]/span")));
    OptString low = trimmed(allContentsOf(node.nodeForXPath("/p[contains(@class,'tem2')]/span")));
    OptString dayDirection = trimmed(attributeOf(
        node.nodeForXPath("//p[@class='win']/em/span[@title][@class][1]"), "title"));
    OptString nightDirection = trimmed(attributeOf(
        node.nodeForXPath("//p[@class='win']/em/span[@title][@class][2]"), "title"));
    OptString force = cleaned(allContentsOf(node.nodeForXPath("//p[@class='win']/i")));
    OptString dayForce, nightForce;
    if (force) {
      // "到" is tried before "转". "3级转4级" gives 3级 for the day and 4级 for the night; a force
      // without either word serves for both.
      const char* separator = weather_text::contains(*force, "到")   ? "到"
                              : weather_text::contains(*force, "转") ? "转"
                                                                      : nullptr;
      if (separator) {
        dayForce = part(*force, separator, 0);
        nightForce = part(*force, separator, 1);
      } else {
        dayForce = nightForce = force;
      }
    }

    // A day lacking any of these is left out whole. The numbering does not close up, so Table_1
    // can be missing while Table_2 exists.
    if (!dayWord || !nightWord || !dayForce || !dayDirection || !high) continue;
    // Positions are fixed: 0 is the name, 1 to 5 the day half, 6 to 10 the night half. Missing
    // night wind or low temperature becomes an empty text, so that nothing after it shifts.
    Array table{Value(name.value_or("")),
                Value("白天"),
                Value(*dayWord),
                temperatureEntry("高温", *high),
                Value(*dayDirection),
                Value(*dayForce),
                Value("夜间"),
                Value(*nightWord),
                temperatureEntry("低温", low.value_or("")),
                Value(nightDirection.value_or("")),
                Value(nightForce.value_or(""))};
    info_.set("Table_" + std::to_string(n), Value(std::move(table)));
  }
}

// Splits a weather phrase into a day word and a night word; either may come back missing, and
// parseDays then drops the day. Without "，" a phrase such as "晴转多云" gives 晴 and 多云, and a plain
// "晴" serves for both.
std::pair<OptString, OptString> CHTMLWeatherXML::splitWeatherWords(const OptString& text) {
  if (!text) return {std::nullopt, std::nullopt};
  const std::string& w = *text;
  if (!weather_text::contains(w, "，")) {
    // "到" divides only when a space or nothing stands on one side of it. In "小雨到中雨转晴" it belongs
    // to the day word, so the split falls at "转": 小雨到中雨 and 晴.
    if (weather_text::contains(w, "到") && !firstCapture(w, "(\\S{1}到\\S+)")) {
      return {part(w, "到", 0), part(w, "到", 1)};
    }
    if (weather_text::contains(w, "转")) return {part(w, "转", 0), part(w, "转", 1)};
    std::string whole = trimWhitespaceAndNewlines(w);
    return {whole, whole};
  }

  std::string a = weather_text::before(w, "，");
  std::string b = weather_text::after(w, "，");
  // The first clause is searched for "有", "部" and "转" in that order, and the first hit decides the
  // result. A marker that opens the clause does not count, so "有雨" passes all three tests and is
  // kept whole as the day word.
  if (has(a, "有")) {
    return {trimWhitespaceAndNewlines(cutBefore(weather_text::before(a, "有"), "部")),
            trimWhitespaceAndNewlines(cutBefore(weather_text::after(a, "有"), "部"))};
  }
  if (has(a, "部")) {
    std::string t = weather_text::after(a, "部");
    if (weather_text::contains(t, "到")) return {part(t, "到", 0), part(t, "到", 1)};
    if (weather_text::contains(t, "转")) return {part(w, "转", 0), part(w, "转", 1)};
    // With no dividing word after "部" neither half can be told, and the day gets no table.
    return {std::nullopt, std::nullopt};
  }
  if (has(a, "转")) {
    std::string u = weather_text::before(a, "转");
    if (weather_text::contains(u, "到")) return {part(u, "到", 0), part(u, "到", 1)};
    if (weather_text::contains(u, "间")) return {part(w, "间", 0), part(w, "间", 1)};
    return {std::nullopt, trimWhitespaceAndNewlines(b)};
  }

  // Reached only when the first clause holds no marker: it is the day word as it stands, and the
  // second clause supplies the night word.
  OptString night;
  if (has(b, "有")) {
    night = trimWhitespaceAndNewlines(cutBefore(weather_text::after(b, "有"), "部"));
  } else if (has(b, "部")) {
    std::string t = weather_text::after(b, "部");
    if (weather_text::contains(t, "到")) {
      // Keeps the last stage of the change: "小雨到中雨转晴" is cut to "中雨转晴" and then to "晴"; without
      // "转" it would stay "中雨".
      std::string rest = weather_text::after(t, "到");
      if (weather_text::contains(rest, "转")) rest = weather_text::after(rest, "转");
      night = trimWhitespaceAndNewlines(rest);
    } else if (weather_text::contains(t, "转")) {
      night = part(w, "转", 1);
    }
  } else {
    night = trimWhitespaceAndNewlines(b);
  }
  return {trimWhitespaceAndNewlines(a), night};
}

// The heading must carry a date with a time, otherwise the whole section is ignored; the matched
// time itself is not kept. An empty list also returns nothing, so "dayLiveing" is either absent or
// has at least one entry.
std::optional<Array> CHTMLWeatherXML::parserIndexTop(const HTMLNode& node) const {
  auto heading = node.nodeForXPath("//h2[@class='weatheH1']");
  if (!heading ||
      !firstCapture(heading->allContents(),
                    "(\\d{2,4}-\\d{1,2}-\\d{1,2}\\s+\\d{1,2}.{1}\\d{1,2})")) {
    return std::nullopt;
  }
  Array lives;
  if (auto items = node.nodesForXPath("//ul/li")) {
    for (const HTMLNode& item : *items) {
      if (auto life = parserIndexdlNode(item)) lives.push_back(Value(std::move(*life)));
    }
  }
  if (lives.empty()) return std::nullopt;
  return lives;
}

// Only the name element is required. Every other key is written in any case, with an empty text
// where the page has none.
std::optional<Dictionary> CHTMLWeatherXML::parserIndexdlNode(const HTMLNode& node) const {
  auto name = node.nodeForXPath("//h3/a/b");
  if (!name) return std::nullopt;
  Dictionary life;
  life.set("ItemName", trimmed(name->allContents()).value_or(""));

  auto detail = node.nodeForXPath("//section[contains(@class,'detail')]");
  OptString kind = attributeOf(detail, "class");
  // The image name is what remains of the section's class once "detail" is filtered out. The
  // dereference holds because trimmed returns nothing only for a missing text, and kind is present
  // here.
  life.set("ItemImage", kind ? *trimmed(filterStringToNull(*kind, "detail")) : "");

  OptString source = cleaned(attributeOf(node.nodeForXPath("//section[@class='imgArea']//img"), "src"));
  std::string imageURL;
  if (source) {
    const std::string host = "http://" + weather_hosts::mainHost();
    // A path such as "/img/a.png" gets the main host put in front; a source that already starts
    // with that host is kept.
    imageURL = weather_text::hasPrefix(*source, host) ? *source : host + *source;
  }
  life.set("imageurl", imageURL);

  life.set("itemTitle", trimmed(contentsOf(find(detail, "/aside/b"))).value_or(""));
  life.set("itemTitleColor", "");
  // Takes the text that follows the bold title inside the same aside, so the title is not repeated
  // in the detail.
  life.set("itemDetail",
           trimmed(allContentsOf(find(detail, "/aside/b/following-sibling::text()"))).value_or(""));
  return life;
}

}  // namespace qimu
