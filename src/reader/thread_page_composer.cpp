#include "reader/thread_page_composer.h"

#include <utility>

#include "common/app/utility.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_post.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/html_escape.h"

namespace qimu {
namespace {

constexpr char kResourceName[] = "ThreadPage";
constexpr char kErrorDomain[] = "ThreadPageComposer";

// A page text: escaped where it enters the page, "" when absent.
std::string text(const OptString& value) { return value ? escapeHTML(*value) : std::string(); }

// Every occurrence of `from` replaced by `to`.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

Result<std::string> readResource(std::string_view name, std::string_view type) {
  std::optional<std::string> path = Bundle::main().pathForResource(name, type);
  if (!path) {
    return Error::withDescription(kErrorDomain, -1,
                                  "the bundle has no " + std::string(name) + "." +
                                      std::string(type));
  }
  Result<Data> bytes = FileManager::defaultManager().contentsAtPath(*path);
  if (!bytes) return std::move(bytes).error();
  return std::string(bytes->begin(), bytes->end());
}

// The template's placeholders.
constexpr char kStylePlaceholder[] = "{{style-and-script}}";
constexpr char kThemePlaceholder[] = "{{theme}}";
constexpr char kHeaderPlaceholder[] = "{{header}}";

}  // namespace

ThreadPageComposer::ThreadPageComposer(ThreadPageHooks hooks) : hooks_(std::move(hooks)) {}

// ---- The template ----

Result<std::string> ThreadPageComposer::templateCss() const {
  Result<std::string> css = readResource(kResourceName, "css");
  if (!css) return std::move(css).error();
  Result<std::string> script = readResource(kResourceName, "js");
  if (!script) return std::move(script).error();
  return "<style type=\"text/css\">" + *css + hooks_.commonCss + hooks_.customCss +
         "</style><script language=\"javascript\" type=\"text/javascript\">" + *script +
         hooks_.customScript + "</script>";
}

Result<std::string> ThreadPageComposer::templateHtml(std::string_view theme,
                                                     std::string_view header) const {
  Result<std::string> page = readResource(kResourceName, "html");
  if (!page) return std::move(page).error();
  Result<std::string> style = templateCss();
  if (!style) return std::move(style).error();
  std::string html = std::move(*page);
  // The template file may end with a line break; the document ends with </html>.
  while (!html.empty() && (html.back() == '\n' || html.back() == '\r')) html.pop_back();
  if (html.find(kStylePlaceholder) == std::string::npos ||
      html.find(kThemePlaceholder) == std::string::npos ||
      html.find(kHeaderPlaceholder) == std::string::npos) {
    return Error::withDescription(kErrorDomain, -2,
                                  "the bundle's ThreadPage.html lacks a placeholder");
  }
  // The header goes in last: its text is the site's and must not be read for placeholders.
  html.replace(html.find(kStylePlaceholder), std::string_view(kStylePlaceholder).size(), *style);
  html.replace(html.find(kThemePlaceholder), std::string_view(kThemePlaceholder).size(), theme);
  html.replace(html.find(kHeaderPlaceholder), std::string_view(kHeaderPlaceholder).size(), header);
  return html;
}

std::string ThreadPageComposer::bareTemplateHtml(std::string_view theme, std::string_view header) {
  return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"
         "</head><body class=\"" + std::string(theme) + "\"><div id=\"titlewrap\">" +
         std::string(header) +
         "</div><div id=\"postwrap\"></div><div id=\"footerwrap\"></div></body></html>";
}

// ---- Sections ----

std::string ThreadPageComposer::headerHtml(const OptString& title, uint64_t access,
                                           uint64_t reply, uint64_t currentPage,
                                           uint64_t totalPage, bool onlyAuthor,
                                           bool showOption) const {
  std::string html;
  if (hooks_.enableAuthorButton && showOption) {
    html += "<a id=\"authorbnt\" href = \"http://toguser\" class=\"onlyAuthor\">";
    html += onlyAuthor ? "全文模式" : "只看楼主";
    html += "</a>";
  }
  html += "<div class=\"header\">" + (title ? escapeHTML(*title) : std::string("标题下载中...")) +
          "</div><div class=\"info\">";
  if (reply == kBBSItemUnknownReplyNumber) reply = 0;
  if (access != 0 && reply != 0) {
    html += "<span class=\"tb\">访问" + std::to_string(access) + " | 回复" +
            std::to_string(reply) + "</span>";
  } else if (access != 0) {
    html += "<span class=\"tb\">访问" + std::to_string(access) + "</span>";
  } else if (reply != 0) {
    html += "<span class=\"tb\">回复" + std::to_string(reply) + "</span>";
  }
  const uint64_t shownTotal = currentPage >= totalPage ? currentPage : totalPage;
  html += "<span class=\"tp\">&nbsp;&nbsp;第" + std::to_string(currentPage) + "页 | 共" +
          std::to_string(shownTotal) + "页 </span></div>";
  return html;
}

std::string ThreadPageComposer::replyLine(const OptString& postId) const {
  const std::string id = text(postId);
  if (hooks_.canCustomReply && hooks_.canCustomReport) {
    return "<div class=\"reply\"><a class=\"reply\" href=\"http://report:" + id +
           "\">举报</a>&nbsp;&nbsp;<a class=\"reply\"  href=\"http://reply:" + id +
           "\">回复</a></div>";
  }
  if (hooks_.canCustomReply) {
    return "<div class=\"reply\"><a class=\"reply\"  href=\"http://reply:" + id +
           "\">回复</a></div>";
  }
  if (hooks_.canCustomReport) {
    return "<div class=\"reply\"><a class=\"reply\" href=\"http://report:" + id +
           "\">举报</a></div>";
  }
  return "<br/>";
}

ThreadPagePosts ThreadPageComposer::postSectionHtml(
    const OptString& starterName, const std::shared_ptr<BBSPost>& firstPost,
    const std::optional<std::vector<std::shared_ptr<BBSPost>>>& replies, bool onlyAuthor,
    int64_t page, std::string_view nativeAdsHtml, std::string_view nativeAdsHtmlGdt) const {
  ThreadPagePosts out;
  // An empty reply list counts as none: a page without any post says so.
  if (!firstPost && (!replies || replies->empty())) {
    out.html = std::string(kNotFoundHtml) + "<div id=\"nativead\">" + std::string(nativeAdsHtml) +
               "</div>";
    return out;
  }

  std::string& html = out.html;
  // The section is as long as its posts and a line or two of markup for each: sized once.
  size_t length = firstPost && firstPost->mContentString ? firstPost->mContentString->size() : 0;
  if (replies) {
    for (const std::shared_ptr<BBSPost>& reply : *replies) {
      if (reply && reply->mContentString) length += reply->mContentString->size();
    }
  }
  html.reserve(length + 400 * (1 + (replies ? replies->size() : 0)) + nativeAdsHtml.size() +
               nativeAdsHtmlGdt.size());
  if (firstPost) {
    const BBSPost& post = *firstPost;
    if (post.rpUserID) {
      html += "<div class=\"lk\"><a class=\"author\" href=\"http://author:" + text(post.rpUserID) +
              "\"> <span class=\"louzhu\">" + text(post.rpUserName) +
              "</span></a><span class=\"posttime\">" + text(post.rpDateString) + "</span></div>";
    } else {
      html += "<div class=\"lk\"><span class=\"louzhu\">" + text(post.rpUserName) +
              "</span><span class=\"posttime\">" + text(post.rpDateString) + "</span></div>";
    }
    html.append("<div class=\"postcontent\">")
        .append(post.mContentString ? std::string_view(*post.mContentString) : std::string_view())
        .append("</div>");
    html += "<div id=\"nativead_gdt\">" + std::string(nativeAdsHtmlGdt) + "</div>";
    html += replyLine(post.postID());
  }

  bool wroteReply = false;
  if (replies) {
    const size_t count = replies->size();
    for (size_t i = 0; i < count; ++i) {
      const std::shared_ptr<BBSPost>& reply = (*replies)[i];
      if (!reply) continue;
      const bool byStarter = reply->rpUserName && starterName && *reply->rpUserName == *starterName;
      if (onlyAuthor && !byStarter) continue;
      if (hooks_.isBlackListed && hooks_.isBlackListed(reply->rpUserName)) {
        ++out.filterCounts;
        continue;
      }
      const char* nameClass = byStarter ? "louzhu" : "author";
      if (reply->rpUserID) {
        html += "<div class=\"lk\"><a class=\"author\" href=\"http://author:" +
                text(reply->rpUserID) + "\"><span class=\"" + nameClass + "\">" +
                text(reply->rpUserName) + "</span></a><span class=\"posttime\">" +
                text(reply->rpDateString) + "</span></div>";
      } else {
        html += "<div class=\"lk\"><span class=\"" + std::string(nameClass) + "\">" +
                text(reply->rpUserName) + "</span><span class=\"posttime\">" +
                text(reply->rpDateString) + "</span></div>";
      }
      html.append("<div class=\"postcontent\">")
          .append(reply->mContentString ? std::string_view(*reply->mContentString) : std::string_view())
          .append("</div>");
      html += replyLine(reply->postID());
      if (i + 1 == count && page == 1 && count > 19) {
        html += "<div id=\"nativead\">" + std::string(nativeAdsHtml) + "</div>";
      }
      wroteReply = true;
    }
  }
  if (onlyAuthor && !firstPost && !wroteReply) html += kNoStarterPostHtml;
  return out;
}

std::string ThreadPageComposer::footerHtml(int64_t currentPage, int64_t totalPage) const {
  const std::string pages =
      "第" + std::to_string(currentPage) + "页 | 共" + std::to_string(totalPage) + "页";
  std::string html;
  if (hooks_.isPad) {
    html = "<a class=\"linkbtn\" href=\"http://refresh\">刷新</a>&nbsp;&nbsp;&nbsp;&nbsp;" + pages +
           "&nbsp;&nbsp;&nbsp;&nbsp;<a class=\"linkbtn\" href=\"http://next\">下页</a>";
  } else {
    html = "<a class=\"linkbtn\" href=\"http://back\">返回</a>&nbsp;&nbsp;&nbsp;&nbsp;"
           "<a class=\"linkbtn\" href=\"http://refresh\">刷新</a>&nbsp;&nbsp;&nbsp;" +
           pages +
           "&nbsp;&nbsp;&nbsp;<a class=\"linkbtn\" href=\"http://next\">下页</a>"
           "&nbsp;&nbsp;&nbsp;&nbsp;<a class=\"linkbtn\" href=\"http://last\">末页</a>";
  }
  html +=
      "<div class = \"longbtn\" onClick=\"window.open('http://weborg','_blank');\" >查看原文</div>"
      "<div class = \"longbtn\" onClick=\"window.open('http://vlet','_blank');\" >更多精彩</div>";
  html += hooks_.isPad ? "<div style=\"height:110px;\" />" : "<div style=\"height:80px;\" />";
  return html;
}

// ---- Statements ----

std::string ThreadPageComposer::sectionId(int section) {
  switch (section) {
    case kThreadPagePostSection: return "postwrap";
    case kThreadPageFooterSection: return "footerwrap";
    default: return "titlewrap";
  }
}

std::string ThreadPageComposer::escapeSectionText(std::string_view html) {
  std::string out;
  out.reserve(html.size() + html.size() / 16);
  // Plain runs are copied whole; only quotes, backslashes, line ends and the two line
  // separators (E2 80 A8/A9, which end a script line as a line feed does) are rewritten.
  size_t run = 0;
  for (size_t i = 0; i < html.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(html[i]);
    if (c != '\'' && c != '\r' && c != '\n' && c != '\\' && c != 0xE2) continue;
    if (c == 0xE2 && !(i + 2 < html.size() && static_cast<unsigned char>(html[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(html[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(html[i + 2]) == 0xA9))) {
      continue;
    }
    out.append(html.substr(run, i - run));
    switch (c) {
      case '\'': out += "&#039;"; break;
      case '\\': out += "\\\\"; break;
      case 0xE2:
        out += static_cast<unsigned char>(html[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        i += 2;
        break;
      default: break;  // line ends are dropped
    }
    run = i + 1;
  }
  out.append(html.substr(run));
  return out;
}

std::string ThreadPageComposer::sectionStatement(int section, std::string_view html) {
  std::string escaped = escapeSectionText(html);
  if (section != kThreadPageFooterSection) escaped = Utility::filterString(escaped);
  const std::string id = sectionId(section);
  std::string statement;
  statement.reserve(id.size() + escaped.size() + 20);
  statement.append("setSection('").append(id).append("','").append(escaped).append("');");
  return statement;
}

std::string ThreadPageComposer::adSlotStatement(std::string_view slot, std::string_view blockHtml) {
  return "setSection('" + std::string(slot) + "','" + escapeSectionText(blockHtml) + "');";
}

// ---- Ad blocks ----

std::string ThreadPageComposer::gdtAdBlock(const OptString& title, const OptString& desc,
                                           const OptString& image) {
  const std::string imagePart = image ? "<img src=\"" + escapeHTML(*image) + "\"/>" : "";
  return "<a class=\"adc\" href=\"http://clickads_gdt\"><div class = \"nad\"><div "
         "class=\"ads_gdt\">推广</div><div class=\"nadt\">" +
         text(title) + "</div><div class=\"nads\">" + text(desc) + "</div>" + imagePart +
         "</div></a>";
}

std::string ThreadPageComposer::webAdBlock(const OptString& title, const OptString& desc) {
  return "<a class=\"adc\" href=\"http://clickads\"><div class = \"nad\"><div "
         "class=\"ads\">推广</div><div class=\"nadt\">" +
         text(title) + "</div><div class=\"nads\">" + text(desc) + "</div></div></a>";
}

// ---- Bundle pages ----

Result<std::string> ThreadPageComposer::bundlePage(std::string_view name) {
  Result<std::string> page = readResource(name, "html");
  if (!page) return std::move(page).error();
  std::string html = std::move(*page);
  replaceAll(html, "'", "\"");
  std::string out;
  out.reserve(html.size());
  for (char c : html) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

// ---- Theme and font ----

std::string ThreadPageComposer::themeStatement(std::string_view textColor,
                                               std::string_view background,
                                               std::string_view cssModel) {
  return "document.body.style.color = \"" + std::string(textColor) +
         "\";document.body.style.background = \"" + std::string(background) +
         "\";document.body.className=\"" + std::string(cssModel) + "\";";
}

std::string ThreadPageComposer::brightnessStatement(std::string_view textColor) {
  return "document.body.style.color = \"" + std::string(textColor) + "\";";
}

int ThreadPageComposer::fontSize(int64_t fontType) {
  switch (fontType) {
    case 0: return 15;
    case 1: return 17;
    case 2: return 20;
    default: return 17;
  }
}

int ThreadPageComposer::lineHeight(int64_t fontType) {
  switch (fontType) {
    case 0: return 20;
    case 1: return 24;
    case 2: return 30;
    default: return 25;
  }
}

std::string ThreadPageComposer::fontSizeStatement(int64_t fontType) {
  return "document.body.style.fontSize = \"" + std::to_string(fontSize(fontType)) + "px\";";
}

std::optional<std::string> ThreadPageComposer::authorButtonStatement(int64_t fontType) {
  switch (fontType) {
    case 0: return "configureAuthorButton('10px','11px','12px');";
    case 1: return "configureAuthorButton('12px','14px','12px');";
    case 2: return "configureAuthorButton('14px','15px','13px');";
    default: return std::nullopt;
  }
}

}  // namespace qimu
