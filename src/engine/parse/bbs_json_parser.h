#pragma once
// BBSJSONParser: a page whose body is JSON text. The screens' creation calls work unchanged:
// initWithHTMLData reads UTF-8 JSON, initWithGBKData decodes first, initWithHTMLString reads
// the text. htmlReadly answers YES when an object was read.
#include <optional>
#include <string>
#include <string_view>

#include "engine/parse/bbs_html_parser.h"
#include "platform/foundation/value.h"

namespace qimu {

class BBSJSONParser : public BBSHtmlParser {
 public:
  std::string className() const override { return "BBSJSONParser"; }

  // The value the JSON reader reads from the text; nullopt for absent text, or (with the
  // reader's error logged) for text that is not JSON.
  static std::optional<Value> ParserJSONString(OptText text);

  // Hook cleaning the text before reading; the base answers it unchanged.
  virtual std::string filterSourceString(std::string_view text);

  // filterSourceString then ParserJSONString; false when nothing was read.
  bool initWithTempJSString(OptText text);
  // Decoded with CP936, GB 18030, GBK, UTF-8, Big5 in turn; false when none decodes.
  bool initWithGBKJSONData(const Data& data);
  bool initWithJSONData(const Data& data);
  bool initWithJSONString(std::string_view text);

  bool initWithHTMLData(const Data& data) override { return initWithJSONData(data); }
  bool initWithGBKData(const Data& data) override { return initWithGBKJSONData(data); }
  bool initWithHTMLString(std::string_view text) override { return initWithJSONString(text); }

  // The object read (absent when none).
  const Value& jsonResultObject() const { return m_JsonObj_; }
  bool htmlReadly() const override { return !m_JsonObj_.isAbsent(); }

 private:
  Value m_JsonObj_;
};

}  // namespace qimu
