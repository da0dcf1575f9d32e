#include "sample-site/new_topic_endpoints.h"

#include <memory>
#include <optional>
#include <string>

#include "sample-site/hosts.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/social_login_endpoints.h"

namespace qimu::sample {
namespace {

constexpr char kNewTopicSessionCookie[] = "_xs";

std::optional<std::string> newTopicPart(const RecordedRequest& request, std::string_view name) {
  for (const FormPart& part : request.parts) {
    if (part.name == name) return part.content;
  }
  return std::nullopt;
}

// A JSON string literal of UTF-8 text.
std::string newTopicJsonText(std::string_view text) {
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

// The reason the site refuses the form before looking at its fields, if any.
std::optional<Response> newTopicFormRefusal(const RecordedRequest& request) {
  if (!request.cookie(kNewTopicSessionCookie) && !request.cookie(kSocialSessionCookie)) {
    return newTopicRefusal("请先登录");
  }
  if (request.parts.empty()) return newTopicRefusal("参数错误");
  return std::nullopt;
}

struct NewTopicCounter {
  unsigned nextId = kFirstNewTopicId;
};

}  // namespace

void installNewTopicEndpoints(SampleSite& site) {
  const std::string board(hosts::kBoard);
  site.route("POST", board, "/ajax/audit/subject-add", [](const RecordedRequest& request) {
    if (auto refusal = newTopicFormRefusal(request)) return *refusal;
    const std::string title = newTopicPart(request, "title").value_or("");
    const std::string body = newTopicPart(request, "body").value_or("");
    if (title.empty()) return newTopicRefusal("标题不能为空");
    if (body.empty()) return newTopicRefusal("内容不能为空");
    if (body.find(kSampleForbiddenWord) != std::string::npos ||
        title.find(kSampleForbiddenWord) != std::string::npos) {
      return newTopicRefusal("内容含有违禁词");
    }
    return Response::json("{\"result\":true}");
  });
  auto topics = std::make_shared<NewTopicCounter>();
  site.route("POST", board, "/ajax/subject/add", [topics](const RecordedRequest& request) {
    if (auto refusal = newTopicFormRefusal(request)) return *refusal;
    if (newTopicPart(request, "fmtoken") != kSampleNewTopicToken) return newTopicRefusal("页面已过期，请刷新后重试");
    if (newTopicPart(request, "subPlateId").value_or("").empty()) return newTopicRefusal("请选择版块");
    if (newTopicPart(request, "title").value_or("").empty()) return newTopicRefusal("标题不能为空");
    const unsigned id = topics->nextId++;
    return Response::json("{\"result\":true,\"detail\":\"http://" + std::string(hosts::kBoard) +
                          "/" + std::to_string(id) + ".html\"}");
  });
}

}  // namespace qimu::sample
