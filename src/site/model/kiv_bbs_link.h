#pragma once
// kivBBSLink: the site's page links, which can build the address of any page of a thread
// from the address the links were read from: "http://<board host>/<thread id>_<page>.html".
#include <cstdint>
#include <memory>

#include "engine/model/bbs_link.h"

namespace qimu {

class kivBBSLink : public BBSLink {
 public:
  // The address of the page the links were read from (key "oldPageURL").
  OptString oldPageURL;

  bool canGetAnyPage() const override { return true; }
  // Nothing for a page beyond totalPage, for an address without a thread id ("com/<digits>"),
  // or for an address on neither board host.
  OptString getPageLink(uint64_t page) const override;

  std::string className() const override { return "kivBBSLink"; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

}  // namespace qimu
