#pragma once
// The thread page's command links: the pseudo-addresses that the page's anchors, buttons and
// script functions navigate to, and the command each names. The reader compares the address
// as the web view delivers it: a bare pseudo-host written "http://next" arrives as
// "http://next/".
//
// Clicked links and other navigations (windows a script opens, frame loads) have their own
// vocabularies; the reader decides what the rest of the addresses mean. Only the page's own
// links are commands (the header, the footer, a post's author, reply and report links, the
// ad blocks): a link of a post's content (inside a "postcontent" block) is a link, whatever
// its address reads.
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/web_document.h"

namespace qimu {

// What a clicked link asks of the reader.
enum class ThreadLinkCommand {
  None,
  ClickWebAd,     // "http://clickads/": the first network's ad block
  ClickGDTAd,     // "clickads_gdt": the second network's ad block
  Refresh,        // "http://refresh/": the footer's refresh
  SwitchAuthor,   // "http://toguser": the header's only-author button
  ShowAuthor,     // "http://author:" + user id: a post's author
  NextPage,       // "http://next/"
  LastPage,       // "http://last/"
  Close,          // "http://back/"
  Report,         // "http://report:" + post id
  Reply,          // "http://reply:" + post id
  InsideMessage,  // "http://msg:" + text
};

// What another navigation asks of the reader.
enum class ThreadWindowCommand {
  None,
  OriginalPage,  // "http://weborg/": the footer's "查看原文"
  MoreApps,      // "http://vlet/": the footer's "更多精彩"
};

class ThreadCommandLinks {
 public:
  ThreadCommandLinks() = delete;

  // The command of a clicked link, the tests taken in the page's order (the first that holds
  // wins); None for every other address.
  static ThreadLinkCommand linkCommand(std::string_view url);
  static ThreadWindowCommand windowCommand(std::string_view url);
  // Whether a tapped link with that address (as the web view delivers it) is a link of a
  // post's content. `tapped` is the link element tapped, when known; when it is not, any link
  // of a post's content with that address makes the tap one (a post's link is never taken for
  // a command, though a post copying a command's address then takes the page's own link
  // with it).
  static bool isPostContentLink(const WebDocument& page, std::string_view url,
                                WebElement tapped = WebElement());

  // The addresses the page's "showImage" opens: "showimg:" + picture address.
  static constexpr std::string_view kShowImagePrefix = "showimg:";
  // The picture address of a "showimg:" window; nullopt for any other address.
  static std::optional<std::string> showImageAddress(std::string_view url);
  // A post's id in a reply or report link: with every "http://" taken out, the text after
  // the first colon, up to the first white space; nullopt when nothing follows the colon.
  static std::optional<std::string> postIdOfLink(std::string_view url);
  // The user id (digits) after "author:"; nullopt without one.
  static std::optional<std::string> authorIdOfLink(std::string_view url);
};

}  // namespace qimu
