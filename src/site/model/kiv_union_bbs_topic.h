#pragma once
// kivUnionBBSTopic: a union of the site, kept as a board. Unions are identified by their id
// alone and never equal a board of another kind. A copy keeps the union fields.
#include <memory>
#include <optional>

#include "engine/model/bbs_topic.h"
#include "platform/net/url.h"

namespace qimu {

class kivUnionBBSTopic : public BBSTopic {
 public:
  OptString levelDes;      // level number, shown as "%@级"
  OptString headerLinker;  // badge image address
  OptString Rank;
  OptString number;  // member count
  OptString mengzhu;
  OptString shengw;

  // The badge's address (headerLinker percent-escaped as UTF-8); nothing without a badge.
  std::optional<URL> iconURL() const;

  std::shared_ptr<BBSTopic> copy() const override;
  // The board's refresh, then, from another union, all six union fields.
  void updata(const BBSTopic& other) override;
  std::string boardKind() const override { return "kivUnionBBSTopic"; }
  bool comparesSection() const override { return false; }

  std::string className() const override { return "kivUnionBBSTopic"; }
  // The board keys, then "levelDes", "headerLinker", "Rank", "number", "mengzhu", "shengw".
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

}  // namespace qimu
