#pragma once
// BBSCustomParser: a pass-through parser that keeps its input (bytes or text) untouched,
// neither decoded nor parsed. htmlReadly stays NO (there is no document); isReadly answers
// whether an input was kept.
#include <string>
#include <string_view>

#include "engine/parse/bbs_html_parser.h"
#include "platform/foundation/value.h"

namespace qimu {

class BBSCustomParser : public BBSHtmlParser {
 public:
  std::string className() const override { return "BBSCustomParser"; }

  // Keeps the input; true (an absent input is kept as absent).
  bool initWithTemp(Value input);
  bool initWithHTMLData(const Data& data) override { return initWithTemp(Value(data)); }
  bool initWithGBKData(const Data& data) override { return initWithTemp(Value(data)); }
  bool initWithHTMLString(std::string_view text) override { return initWithTemp(Value(text)); }

  const Value& resultObject() const { return mSrcObject_; }
  bool isReadly() const { return !mSrcObject_.isAbsent(); }

 private:
  Value mSrcObject_;
};

}  // namespace qimu
