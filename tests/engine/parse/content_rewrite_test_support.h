#pragma once
// A post content node made from HTML text, with the site's image hooks, a temporary home (for
// the picture-loading setting), a fake transport for the video look-ups and video sites under
// example.com.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "engine/parse/bbs_content_rewriter.h"
#include "engine/parse/bbs_html_parser.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/app_home.h"
#include "support/fake_transport.h"
#include "platform/net/http_transport.h"

namespace qimu::testing {

// The hooks of the site's thread parser: "data-src" before "src", smileys under "face/".
class SiteLikeParser : public BBSHtmlParser {
 public:
  std::vector<std::string> imgAttributes() const override { return {"data-src", "src", "SRC"}; }
  bool isEmotionPhoto(std::string_view url) const override {
    return url.find("face/") != std::string_view::npos;
  }
};

class ContentRewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    transport_ = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(transport_);
  }

  void setLoadImage(bool on) { Settings::defaultSetting()->setLoadImage(on); }

  // The node <div id="c">inner</div> of a page made of it.
  HTMLNode content(const std::string& inner) {
    parser_ = std::make_shared<SiteLikeParser>();
    EXPECT_TRUE(parser_->initWithHTMLString("<html><body><div id=\"c\">" + inner +
                                            "</div></body></html>"));
    std::optional<HTMLNode> body = parser_->body();
    EXPECT_TRUE(body.has_value());
    std::optional<HTMLNode> node = body ? body->nodeForXPath("//div[@id='c']") : std::nullopt;
    EXPECT_TRUE(node.has_value());
    return node.value_or(HTMLNode());
  }

  // A post's markup as it reaches the page, and markup as it is written there (without the
  // content node's id, which the rewriting drops).
  std::string rewritten(const std::string& markup) {
    HTMLNode node = content(markup);
    handleContentNode(*parser_, node);
    return node.XMLString();
  }
  std::string asWritten(const std::string& markup) {
    return content(markup).XMLString().replace(0, std::string("<div id=\"c\">").size(), "<div>");
  }

  std::vector<HTMLNode> all(const HTMLNode& node, const std::string& query) {
    return node.nodesForXPath(query).value_or(std::vector<HTMLNode>{});
  }

  ScopedTestHome home_;
  ScopedVideoSiteConfig sites_{VideoSiteConfig{}};
  std::shared_ptr<FakeTransport> transport_;
  std::shared_ptr<SiteLikeParser> parser_;
};

}  // namespace qimu::testing
