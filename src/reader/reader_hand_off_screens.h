#pragma once
// The screens the thread reader opens that belong to other parts of the application, as the
// reader sees them: it creates each by class name through the class registry and hands it
// what it needs through these interfaces before its view loads. A screen class implements the
// interface of its role (a screen that does not is opened without the values, with a log
// line); the reader never names the screen classes themselves.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_author.h"
#include "engine/model/bbs_item.h"
#include "engine/model/bbs_post.h"
#include "reader/reply_text_thread_protocal.h"

namespace qimu {

class HttpRequest;

// The reply editor ("ReplyTextViewController" and the site's subclass).
class ReplyTextEditing {
 public:
  virtual ~ReplyTextEditing() = default;
  // The reply's sender (held weakly).
  virtual void setDelegate(std::weak_ptr<ReplyTextThreadProtocal> delegate) = 0;
  virtual void setBbsItem(BBSItemPtr item) = 0;
  // The editor's first text (a quoted post's header, or nothing for the stored draft).
  virtual void setInitContent(std::optional<std::string> content) = 0;
};

// The report editor ("ReportThreadViewController").
class ReportThreadEditing {
 public:
  virtual ~ReportThreadEditing() = default;
  // The report's sender (held weakly).
  virtual void setReportDelegate(std::weak_ptr<ReportThreadProtocol> delegate) = 0;
  // The post reported.
  virtual void setReportPoster(std::shared_ptr<BBSPost> post) = 0;
};

// The reply through the site's own web form ("ReplyWebViewController").
class WebReplyEditing {
 public:
  virtual ~WebReplyEditing() = default;
  virtual void setReplyRequest(std::shared_ptr<HttpRequest> request) = 0;
  virtual void setCustomCss(std::optional<std::string> css) = 0;
  virtual void setCustomJavascript(std::optional<std::string> script) = 0;
  // The pattern of the address that tells the form was sent.
  virtual void setUrlVerifyReg(std::optional<std::string> pattern) = 0;
};

// A member's page ("UserAccountViewController").
class AuthorPageShowing {
 public:
  virtual ~AuthorPageShowing() = default;
  virtual void setAuthor(std::shared_ptr<BBSAuthor> author) = 0;
};

}  // namespace qimu
