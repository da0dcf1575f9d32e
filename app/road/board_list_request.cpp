/*
 * Loads one page of a board's topics by posting a form to the board's list address. fetchPage()
 * stores the page number and starts the load, and requestFrom() builds the POST from that stored
 * number, the board and the channel. The number therefore has to be set before the request is
 * built.
 */
#include "app/road/board_list_request.h"

#include <cinttypes>
#include <cstdio>

#include "platform/foundation/clock.h"
#include "site/parse/site_scrape.h"
#include "site/hosts/site_hosts.h"

namespace qimu {

BoardChannel latestRepliesChannel() { return {"最新回复", "1", "latestReplyDiv"}; }

SharedData BoardListRequest::fetchPage(int page, std::string& error) {
  setLoadingPage(page);
  if (!board_ || !board_->link) {
    error = "the board has no list address";
    return nullptr;
  }
  return fetch(*board_->link, error);
}

// Returns null when the list address does not parse, as well as when the board lacks a needed
// value.
std::shared_ptr<HttpRequest> BoardListRequest::requestFrom(const URL& /*url*/) {
  if (!board_ || !board_->sectionid || !board_->link) return nullptr;
  std::optional<URL> list = URL::parse(*board_->link);
  if (!list) return nullptr;
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(*list);
  const std::string origin = site::httpOrigin(site::boardHost());
  request->setRequestMethod("POST");
  request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  request->addRequestHeader("Origin", origin);
  request->addRequestHeader("Referer", origin + "/" + board_->sectionDes.value_or(""));
  request->addRequestHeader("X-Requested-With", "XMLHttpRequest");

  const auto seconds = static_cast<uint64_t>(Clock::current().now());
  char date[32];
  // Second 1700000000 is sent as "1700000000000". The longest 64-bit number plus the zeros takes
  // 23 characters, which fits the buffer.
  std::snprintf(date, sizeof date, "%" PRIu64 "000", seconds);
  request->addPostValue("targetDiv", channel_.targetDiv);
  request->addPostValue("subKind", channel_.subKind);
  request->addPostValue("mainPlateId", *board_->sectionid);
  request->addPostValue("subPlateId", board_->index.value_or(""));
  request->addPostValue("pageIndex", std::to_string(loadingPage_));
  request->addPostValue("date", date);
  return request;
}

}  // namespace qimu
