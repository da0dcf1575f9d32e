/*
 * Runs a board screen on fixed channels whose pages are asked for by form posts. channels() is the
 * one table behind the titles, the section dictionary and the current key, so its order ties a
 * tapped title to the subKind and targetDiv sent. A tap changes the current key and restarts the
 * channel; requestFrom() reads that key when it builds a page's request.
 */
#include "site_screens/lists/category_view_controller_iphone.h"

#include <cstdio>

#include "platform/foundation/date.h"
#include "platform/net/http_request.h"
#include "site/hosts/site_hosts.h"

namespace qimu {

const std::vector<CategoryViewController_iPhone::Channel>& CategoryViewController_iPhone::channels() {
  static const std::vector<Channel> list = {
      {"最新回复", "1", "latestReplyDiv"}, {"最新发表", "2", "newestPostDiv"},
      {"热门", "3", "hotSubDiv"},          {"精彩", "4", "wonSubDiv"},
      {"原创", "5", "diySubDiv"},          {"神贴", "6", "godSubDiv"},
      {"视频", "7", "videoSubDiv"},        {"图贴", "8", "picSubDiv"},
  };
  return list;
}

void CategoryViewController_iPhone::viewDidLoad() {
  // A second load of the view keeps the dictionary already built.
  if (!sectionKey_) {
    sectionKey_ = std::make_shared<OrderedDictionary>();
    for (const Channel& channel : channels()) {
      sectionKey_->setObject(Value(Array{Value(channel.subKind), Value(channel.targetDiv)}),
                             channel.title);
    }
  }
  // The key is set before the base's viewDidLoad(), so a request started there already has a
  // channel. A channel chosen earlier is kept; otherwise it is {"1", "latestReplyDiv"}.
  if (currentKey_.first.empty()) currentKey_ = {channels()[0].subKind, channels()[0].targetDiv};
  CategoryViewController::viewDidLoad();
}

Array CategoryViewController_iPhone::getSectionArray() {
  Array titles;
  for (const Channel& channel : channels()) titles.push_back(Value(channel.title));
  return titles;
}

void CategoryViewController_iPhone::didSelecteChannel(ChannelView&, long index) {
  // Valid indexes run from 0 to 7; index 2, for example, sets the key to {"3", "hotSubDiv"}.
  if (index < 0 || static_cast<size_t>(index) >= channels().size()) return;
  const Channel& channel = channels()[static_cast<size_t>(index)];
  currentKey_ = {channel.subKind, channel.targetDiv};
  restartChannel();
}

std::shared_ptr<HttpRequest> CategoryViewController_iPhone::requestFrom(const URL&) {
  const BBSTopicPtr& board = topic();
  // The board's link is the address posted to. The area's index only has to exist: no field below
  // carries it.
  if (!board || !area() || !area()->index || !board->link) return nullptr;
  std::optional<URL> address = URL::parse(*board->link);
  if (!address) return nullptr;
  const std::string origin = "http://" + site::boardHost();
  auto request = HttpRequest::requestWithURL(*address);
  request->setRequestMethod("POST");
  request->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  request->addRequestHeader("Origin", origin);
  request->addRequestHeader("Referer", origin + "/" + board->sectionDes.value_or(""));
  request->addRequestHeader("X-Requested-With", "XMLHttpRequest");
  char page[16];
  std::snprintf(page, sizeof page, "%d", loadingPage());
  char date[32];
  // The cast drops the fraction and the format appends three zeros, giving milliseconds at
  // whole-second precision: 1700000000.6 becomes "1700000000000".
  std::snprintf(date, sizeof date, "%llu000",
                static_cast<unsigned long long>(Date::now().timeIntervalSince1970()));
  // currentKey_ holds subKind first and targetDiv second, the reverse of the order in which they
  // are posted here.
  request->addPostValue("targetDiv", currentKey_.second);
  request->addPostValue("subKind", currentKey_.first);
  request->addPostValue("mainPlateId", board->sectionid.value_or(""));
  request->addPostValue("subPlateId", board->index.value_or(""));
  request->addPostValue("pageIndex", page);
  request->addPostValue("date", date);
  return request;
}

}  // namespace qimu
