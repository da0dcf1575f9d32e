#pragma once
// BaiduSearchTopicParser: the result page of the public web search engine through which the
// forum's own search is done. Each result cell becomes a thread entry of the class
// BBSItemClass names (made by newItem); the page's pager gives the next result page, and an
// error page of the engine gives a short message.
//
// Two host names are configuration, answered by hooks so that a site's subclass names its
// own: the engine's host (against which a relative next-page link is made absolute) and the
// main board's host name (shown in the "出错啦" message). The base answers the hosts set with
// setHosts ("" until then; a relative link then goes against the page URL).
#include <memory>
#include <optional>
#include <string>

#include "engine/parse/bbs_search_parser.h"

namespace qimu {

class BaiduSearchTopicParser : public BBSSearchParser {
 public:
  std::string className() const override { return "BaiduSearchTopicParser"; }

  // The class name of the result records, and a new bare record of it.
  virtual std::string BBSItemClass() const { return "BBSItem"; }
  virtual std::shared_ptr<BBSItem> newItem() const;

  // Nothing.
  OptString searchResultInformation() override;
  // The results in page order: cells with a heading link carrying an "href" and a non-empty
  // title that is not the engine's suggestion row. Nothing without a body or result cell.
  std::optional<ItemList> searchResultList() override;
  // Nothing.
  std::optional<Array> searchResultPages() override;
  // The "下一页>" link of the pager paragraph (id "page"), made absolute on the engine's
  // host; nothing without a body or such a link.
  std::shared_ptr<BBSLink> getLinkInfo() override;
  // For the engine's error page (a body of a single element holding a "wrongC" div), a
  // message chosen by the page title: "KIV 服务器升级中", "搜索失败！" or "出错啦 - " and the
  // main board's host name; nothing for any other page.
  OptString getErrorInfo() override;

  // A free field; nothing reads it.
  const OptString& searchSite() const { return searchSite_; }
  void setSearchSite(OptString site) { searchSite_ = std::move(site); }

  // The configured hosts (see above).
  virtual std::string searchEngineHost() const;
  virtual std::string mainBoardHostName() const;
  static void setHosts(std::string searchEngineHost, std::string mainBoardHostName);

 private:
  OptString searchSite_;
};

}  // namespace qimu
