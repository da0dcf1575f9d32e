#pragma once
// BoardListRequest: one page of a board's topic list, asked the way the site's board screen
// asks it: a form POST to the board's list address (the site's list endpoint) with the
// headers "Content-Type" "application/x-www-form-urlencoded", "Origin" the main board's base
// URL, "Referer" that base followed by "/" and the board's area short name,
// "X-Requested-With" "XMLHttpRequest", and the fields "targetDiv", "subKind" (the channel),
// "mainPlateId" (the area id), "subPlateId" (the board id), "pageIndex" and "date" (now in
// milliseconds, whole seconds followed by "000"). No request is made without a board, its
// area id or its list address.
#include <memory>
#include <string>

#include "app/road/road_request.h"
#include "engine/model/bbs_topic.h"

namespace qimu {

// A channel of the board screen: the list kind and the part of the page it fills.
struct BoardChannel {
  std::string title;
  std::string subKind;
  std::string targetDiv;
};

// The first channel of the board screen, "最新回复" (latest replies).
BoardChannel latestRepliesChannel();

class BoardListRequest : public RoadRequest {
 public:
  BoardListRequest(BBSTopicPtr board, BoardChannel channel)
      : board_(std::move(board)), channel_(std::move(channel)) {}

  // The page asked for by the next load, counted from 1.
  void setLoadingPage(int page) { loadingPage_ = page; }
  int loadingPage() const { return loadingPage_; }

  // The board's list page `page`.
  SharedData fetchPage(int page, std::string& error);

  // The form POST above; the URL the load was started with is not used.
  std::shared_ptr<HttpRequest> requestFrom(const URL& url) override;

 private:
  BBSTopicPtr board_;
  BoardChannel channel_;
  int loadingPage_ = 1;
};

}  // namespace qimu
