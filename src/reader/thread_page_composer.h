#pragma once
// ThreadPageComposer: the HTML of the thread page. The reader loads one local document (the
// template) into its web view and afterwards only rewrites its three sections, the header
// ("titlewrap"), the posts ("postwrap") and the footer ("footerwrap"), through the page's
// script function setSection. This class writes the template and every text the reader puts
// into it: the header with counts and page numbers, the post blocks (black list and
// only-author view applied), the footer, the native-ad blocks, the bundle's help and error
// pages, and the script statements of the theme, brightness and font updates.
//
// The template, its style sheet and its script are bundle resources ("ThreadPage" of types
// "html", "css" and "js"). Texts read from the site's pages (title, user names, dates, user
// ids) and the ads' texts are HTML-escaped where they enter the page; post bodies are the
// parser's sanitised HTML and stay markup. Every section text is escaped for the
// single-quoted script literal it travels in.
//
// Pure string work: the reader evaluates what it answers. Main thread (the review filter).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/record_coding.h"
#include "platform/foundation/result.h"

namespace qimu {

class BBSPost;

// The page's sections by the numbers the reader uses.
enum ThreadPageSection : int {
  kThreadPageHeaderSection = 0,
  kThreadPagePostSection = 1,
  kThreadPageFooterSection = 2,
};

// The reader's answers that shape the page.
struct ThreadPageHooks {
  bool enableAuthorButton = true;
  bool canCustomReply = true;
  bool canCustomReport = false;
  std::string commonCss;
  std::string customCss;
  std::string customScript;
  // The footer of a tablet (no back and last links, a taller spacer).
  bool isPad = false;
  // YES for a user name whose replies the black list hides.
  std::function<bool(const OptString& userName)> isBlackListed;
};

// The post section and how many replies the black list hid in it.
struct ThreadPagePosts {
  std::string html;
  int32_t filterCounts = 0;
};

class ThreadPageComposer {
 public:
  explicit ThreadPageComposer(ThreadPageHooks hooks);

  // ---- The template ----
  // The style block and the script block: the bundle's style sheet, commonCss and customCss,
  // then the bundle's script and customScript.
  Result<std::string> templateCss() const;
  // The whole document: body class `theme` ("night" or "day") and the header HTML already in
  // "titlewrap"; the other two sections empty.
  Result<std::string> templateHtml(std::string_view theme, std::string_view header) const;
  // The three empty sections alone, for a bundle without the template's resources.
  static std::string bareTemplateHtml(std::string_view theme, std::string_view header);

  // ---- Sections ----
  // The header: the only-author button (when enabled and shown), the title ("标题下载中..."
  // without one), the counts (a reply count of UINT64_MAX is absent) and the page numbers
  // (a total below the current page shows the current page).
  std::string headerHtml(const OptString& title, uint64_t access, uint64_t reply,
                         uint64_t currentPage, uint64_t totalPage, bool onlyAuthor,
                         bool showOption) const;
  // The post section for the starter's name, the first post, the replies of the page, the
  // only-author view and the page number, with the kept ad blocks in their slots.
  ThreadPagePosts postSectionHtml(const OptString& starterName,
                                  const std::shared_ptr<BBSPost>& firstPost,
                                  const std::optional<std::vector<std::shared_ptr<BBSPost>>>& replies,
                                  bool onlyAuthor, int64_t page, std::string_view nativeAdsHtml,
                                  std::string_view nativeAdsHtmlGdt) const;
  std::string footerHtml(int64_t currentPage, int64_t totalPage) const;

  // ---- Statements ----
  // "titlewrap", "postwrap" or "footerwrap" (any number but 1 and 2 is the header).
  static std::string sectionId(int section);
  // A text made fit for a single-quoted script literal: "'" becomes "&#039;", CR and LF are
  // removed, "\" is doubled, U+2028 and U+2029 become their "\u" escapes.
  static std::string escapeSectionText(std::string_view html);
  // "setSection('<id>','<text>');" with the escaped text; the header and post texts pass the
  // review-mode word filter, the footer's does not.
  static std::string sectionStatement(int section, std::string_view html);
  // "setSection('<slot>','<text>');" for an ad slot ("nativead", "nativead_gdt").
  static std::string adSlotStatement(std::string_view slot, std::string_view blockHtml);

  // ---- Ad blocks (their texts escaped) ----
  static std::string gdtAdBlock(const OptString& title, const OptString& desc,
                                const OptString& image);
  static std::string webAdBlock(const OptString& title, const OptString& desc);

  // ---- Bundle pages ----
  // The bundle page "<name>.html" made ready for a section: single quotation marks become
  // double ones, CR and LF are removed. An error when it cannot be read.
  static Result<std::string> bundlePage(std::string_view name);

  // ---- Theme and font ----
  static std::string themeStatement(std::string_view textColor, std::string_view background,
                                    std::string_view cssModel);
  static std::string brightnessStatement(std::string_view textColor);
  // Font size and line height in pixels for the settings' font type (17 and 25 for another).
  static int fontSize(int64_t fontType);
  static int lineHeight(int64_t fontType);
  static std::string fontSizeStatement(int64_t fontType);
  // The only-author button's size for font type 0, 1 or 2; nothing for another type.
  static std::optional<std::string> authorButtonStatement(int64_t fontType);

  // Texts of the page.
  static constexpr char kNotFoundHtml[] =
      "<div class=\"er\">抱歉，您所访问的页面不存在，该页面可能已被删除、更名或暂时不可用。</div>";
  static constexpr char kNoStarterPostHtml[] =
      "<div style=\"text-align:center;\">该页无楼主文章</div><br/>";

 private:
  std::string replyLine(const OptString& postId) const;
  ThreadPageHooks hooks_;
};

}  // namespace qimu
