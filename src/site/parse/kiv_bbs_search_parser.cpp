/*
 * Adapts the general search result parser to this site by supplying its thread entry type and its
 * host names, looked up afresh on each call.
 */
#include "site/parse/kiv_bbs_search_parser.h"

#include "site/hosts/site_hosts.h"
#include "site/model/kiv_bbs_item.h"

namespace qimu {

std::shared_ptr<BBSItem> kivBBSSearchParser::newItem() const {
  return kivBBSItem::create();
}

std::string kivBBSSearchParser::searchEngineHost() const {
  return site::searchHost();
}

std::string kivBBSSearchParser::mainBoardHostName() const {
  return site::boardHost();
}

}  // namespace qimu
