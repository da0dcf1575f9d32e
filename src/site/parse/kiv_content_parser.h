#pragma once
// kivContentParser: reads one page of a thread of the forum site into the records the thread
// reader renders: the title and the access and reply counts, the thread starter's post, the
// replies of the page, the page numbers and the hidden fields of the reply form. It also tells
// whether a tapped link opens another thread of the site, and whether an image is a smiley.
//
// The site shows a thread in two layouts and both are read: the main one (a "readMain" block
// with an "article" holding the starter's post and a "reply-list" of replies) and a compact
// one (a "readCont" block with an "articleNew" header and a "cont" body, without replies).
// Every post's content is rewritten for display (bbs_content_rewriter.h) before it is
// serialised. Queries run on a reply stay inside that reply.
//
// The nodes each getter reads are defined by XPath queries (thread_page_queries.h); the page
// is read by one walk that finds them all (thread_page_walk.h), and a getter whose nodes the
// walk cannot be sure of runs the queries instead.
//
// Made bare, given its page with initWithGBKData, its URL with setMHtmlUrl and its item with
// setMItem; then asked its getters. A page without a body answers nothing everywhere, and a
// link record of page 1 of 1.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/parse/bbs_content_parser.h"
#include "site/model/kiv_bbs_post.h"
#include "site/parse/thread_page_facts.h"
#include "site/parse/thread_page_walk.h"

namespace qimu {

class ThreadPageQueries;

// How a thread page is read: by the walk (with the queries where it is not sure), or by the
// queries alone, which define the answers.
enum class ThreadPageReading { walk, queries };

class kivContentParser : public BBSContentParser {
 public:
  std::string className() const override { return "kivContentParser"; }

  // YES only for an http or https address whose host is the main board host (without regard
  // to case) and whose path holds the thread-address pattern "/\w{4}/\d{8}": such a link is
  // opened as a thread of the site (with the session's cookies), nothing else is.
  bool isInnerItem(OptText link) override;
  // YES when the address matches "face/\d+.gif".
  bool isEmotionPhoto(std::string_view imageURL) const override;
  // A hook applied to every serialised post content; answers its argument.
  virtual std::string nodeStringFilter(const std::string& html) const;
  // "data-src", "src", "SRC": an address in "data-src" wins over "src".
  std::vector<std::string> imgAttributes() const override;

  // The title (first text of the "subTitle" heading, filtered); writes the larger count found
  // as the access count and the smaller as the reply count (0 for a missing one), through
  // whichever pointers are given. Nothing written and no title without a body.
  OptString getPostsTitleAndPostsReplyInfo(uint64_t* accessCount, uint64_t* replyCount) override;
  // The starter's post (floor "楼主"); read once and answered again by later calls. Nothing
  // when the post has no author name. In the compact layout the author is the item's.
  std::shared_ptr<BBSPost> getOwner() override;
  // The replies of the page in page order; a reply without any content is skipped.
  std::optional<PostList> getAllPost() override;
  // A kivBBSLink: page 1 of 1, or the current and last page numbers of the page links; its
  // oldPageURL is the page URL when there is a body.
  std::shared_ptr<BBSLink> getLinkInfo() override;
  // Nothing.
  OptString getReplyURL() override;
  // "subjectId", "currformid" and "fmtoken" of the reply form, each when its element exists,
  // and "needcap" when the form's element asks for a verification code.
  std::optional<Dictionary> getReplyParams() override;

  // The starter's post once getOwner has found it.
  const std::shared_ptr<kivBBSPost>& mPoster() const { return mPoster_; }

  ThreadPageReading threadPageReading() const { return reading_; }
  void setThreadPageReading(ThreadPageReading reading) { reading_ = reading; }
  // The walk of the current document, made on first use (before anything is rewritten);
  // nullptr without a body.
  const ThreadPageWalk* threadPageWalk();

 private:
  // Rewrites the node for display and answers its filtered serialisation.
  std::string displayContent(const HTMLNode& node);
  // The walk when it reads the page and is sure of the getter's nodes, else the queries.
  ThreadPageFacts& factsFor(ThreadPageGetter getter, ThreadPageQueries& queries);

  std::shared_ptr<kivBBSPost> mPoster_;
  ThreadPageReading reading_ = ThreadPageReading::walk;
  std::shared_ptr<HTMLParser> walkedDocument_;
  std::unique_ptr<ThreadPageWalk> walk_;
};

// Registers kivContentParser (and the engine's parser classes) with ClassRegistry, so that a
// `parserClass` hook naming it creates one. Calling again is harmless.
void registerKivContentParserClass();

}  // namespace qimu
