/*
 * Answers the two form posts that lead to a new topic. The audit handler checks the text and
 * leaves it with PostedTopics::audited; the add handler checks the form token and calls
 * PostedTopics::post, which finds that text again by the member's name and the title. The add
 * handler never reads a body itself, so a topic added without a matching audit gets empty content.
 * Both start with newTopicFormRefusal and report refusals as JSON.
 */
#include "sample-site/new_topic_endpoints.h"

#include <optional>
#include <string>

#include "sample-site/hosts.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/posted_topics.h"

namespace qimu::sample {
namespace {

// The first part of that name wins. A missing part gives nullopt, which most callers turn into an
// empty string and so treat like a field left blank.
std::optional<std::string> newTopicPart(const RecordedRequest& request, std::string_view name) {
  for (const FormPart& part : request.parts) {
    if (part.name == name) return part.content;
  }
  return std::nullopt;
}

// A JSON string literal of UTF-8 text.
std::string newTopicJsonText(std::string_view text) {
  // Only quotes and backslashes are escaped, so the text passed in must hold no control characters
  // such as line breaks.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

Response newTopicRefusal(std::string_view message) {
  return Response::json("{\"result\":false,\"msg\":" + newTopicJsonText(message) + "}");
}

// The member posting, or the reason the site refuses the form before looking at its fields.
std::optional<Response> newTopicFormRefusal(SampleSite& site, const RecordedRequest& request) {
  if (!sessionMember(site, request)) return newTopicRefusal("请先登录");
  if (request.parts.empty()) return newTopicRefusal("参数错误");
  return std::nullopt;
}

}  // namespace

void installNewTopicEndpoints(SampleSite& site) {
  const std::string board(hosts::kBoard);
  SampleSite* served = &site;
  PostedTopics* topics = &site.state<PostedTopics>();
  site.route("POST", board, "/ajax/audit/subject-add", [served, topics](const RecordedRequest& request) {
    if (auto refusal = newTopicFormRefusal(*served, request)) return *refusal;
    const std::string title = newTopicPart(request, "title").value_or("");
    const std::string body = newTopicPart(request, "body").value_or("");
    if (title.empty()) return newTopicRefusal("标题不能为空");
    if (body.empty()) return newTopicRefusal("内容不能为空");
    if (body.find(kSampleForbiddenWord) != std::string::npos ||
        title.find(kSampleForbiddenWord) != std::string::npos) {
      return newTopicRefusal("内容含有违禁词");
    }
    // The text is kept only after every check has passed, so a refused audit leaves an earlier
    // accepted text in place.
    topics->audited(*sessionMember(*served, request), title, body);
    return Response::json("{\"result\":true}");
  });
  site.route("POST", board, "/ajax/subject/add", [served, topics](const RecordedRequest& request) {
    if (auto refusal = newTopicFormRefusal(*served, request)) return *refusal;
    // Comparing the optional directly also refuses a form without the part, since nullopt is
    // unequal to any token.
    if (newTopicPart(request, "fmtoken") != kSampleNewTopicToken) return newTopicRefusal("页面已过期，请刷新后重试");
    const std::string subPlate = newTopicPart(request, "subPlateId").value_or("");
    const std::string title = newTopicPart(request, "title").value_or("");
    if (subPlate.empty()) return newTopicRefusal("请选择版块");
    if (title.empty()) return newTopicRefusal("标题不能为空");
    const PostedTopic topic = topics->post(*sessionMember(*served, request),
                                           newTopicPart(request, "mainPlateId").value_or(""), subPlate, title);
    return Response::json("{\"result\":true,\"detail\":\"http://" + std::string(hosts::kBoard) + "/" + topic.id +
                          ".html\"}");
  });
}

}  // namespace qimu::sample
