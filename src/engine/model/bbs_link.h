#pragma once
// BBSLink: the page numbers and page addresses of a list or thread page. The base can only
// follow its stored links (canGetAnyPage NO); a site subclass may build the address of any
// page (getPageLink).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/model/bbs_base.h"
#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

namespace qimu {

class BBSLink : public Object, public Coding {
 public:
  ~BBSLink() override = default;

  int32_t currentPage = 0;  // counted from 1
  int32_t totalPage = 0;
  OptString nextPageLink;
  OptString prevPageLink;
  OptString firstPageLink;
  OptString lastPageLink;
  // Entries of the page menu in page order (each answers otherDes, its label); nothing when
  // unset.
  std::optional<std::vector<std::shared_ptr<BBSBase>>> allPageLinks;
  // The reader asks for a page of the only-author view; not archived.
  bool viewType = false;

  virtual bool canGetAnyPage() const { return false; }
  // The address of page `page`; nothing in the base.
  virtual OptString getPageLink(uint64_t page) const;

  std::string className() const override { return "BBSLink"; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

}  // namespace qimu
