/*
 * Registers routes that answer many picture addresses with a few stored sample pictures. The
 * number of the picture is computed from the request's host and path alone, so no table of past
 * answers is needed.
 */
#include "sample-site/picture_routes.h"

#include <string>

namespace qimu::sample {
namespace {

// The pictures are numbered from 1, so "1.png" up to this number must exist under /pic/sample.
constexpr int kSamplePictureCount = 5;

// The sample picture that stands for an address: the same one every time.
int samplePictureFor(const std::string& host, const std::string& path) {
  unsigned hash = 2166136261u;  // FNV-1a over "host/path"
  // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
  // change the hash and thus the picture.
  for (const char c : host + path) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int>(hash % kSamplePictureCount) + 1;
}

}  // namespace

void installPictureRoutes(SampleSite& site) {
  const struct {
    const char* host;
    const char* path;
  } pictures[] = {
      {"img.example.com", "/avatar/*"},   {"img.example.com", "/pic/*/*/*"},
      {"img.example.com", "/loading.gif"}, {"img.example.com", "/focus*.jpg"},
      {"bbs.example.com", "/img/*"},       {"union.example.com", "/badge/*"},
      {"weather.example.com", "/m2/i/zs/*"},
  };
  SampleSite* served = &site;
  for (const auto& picture : pictures) {
    site.route("GET", picture.host, picture.path, [served](const RecordedRequest& request) {
      Response response = served->staticPage(
          "img.example.com",
          "/pic/sample/" + std::to_string(samplePictureFor(request.host, request.path)) + ".png");
      return response;
    });
  }
}

}  // namespace qimu::sample
