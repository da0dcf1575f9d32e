#pragma once
// WebScript: the script statements a web view answers, read and run against its document.
//
// The system evaluates a closed set of statements in its pages: calls of the page's own
// functions (setSection, configureAuthorButton, configureImage, getImageArray, getURL, getImg,
// showImage, displayImage), reads and writes of the document (document.title, the body's and
// elements' style, class, inner HTML and form values, created style elements), the
// selection, window and scroll metrics, navigator.userAgent, window.open, scrollTo, and form
// submission. They are read as a small expression language (member access, calls, indexes,
// assignments, `var`, string and number literals with JavaScript's escapes) over these
// objects; anything else is an unknown statement: the evaluation stops there, answers "" and
// logs one line.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/ns_mutable_url_request.h"
#include "platform/web/ui_web_view_navigation_type.h"
#include "platform/web/web_document.h"
#include "platform/web/web_geometry.h"
#include "platform/ui/ui_scroll_view.h"

namespace qimu {

// What the statements reach besides the document.
struct WebScriptEnvironment {
  WebDocument* document = nullptr;
  const WebGeometry* geometry = nullptr;
  UIScrollView* scroll = nullptr;
  std::string selectedText;
  std::string userAgent;
  // The page opens an address (window.open, a link's click, a submitted form).
  std::function<void(const NSMutableURLRequest&, UIWebViewNavigationType)> navigate;
  // The element an event handler runs for (what `this` names in it); none elsewhere.
  WebElement self;
};

class WebScript {
 public:
  // Runs the statements in order and answers the value of the last one as text: "" for
  // undefined and null (and for an unknown statement), numbers in their shortest form.
  static std::string evaluate(std::string_view source, WebScriptEnvironment& environment);
  // Reads a JavaScript string literal (quotes included); nothing when it is not one.
  static std::optional<std::string> unescapeLiteral(std::string_view literal);
  // The page's own functions the statements may call (the reader's page script defines them).
  static std::span<const char* const> pageFunctions();
};

}  // namespace qimu
