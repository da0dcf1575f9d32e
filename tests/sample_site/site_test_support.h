#pragma once
// Helpers for the sample site's tests: an HTTP client that names the site host in the Host
// header, and a throw-away pages folder.
#include <httplib.h>
#include <iconv.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "sample-site/hosts.h"

namespace qimu::sample::testing {

inline httplib::Client clientFor(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(15);
  return client;
}

inline httplib::Headers hostHeader(std::string_view host) {
  return {{"Host", std::string(host)}};
}

inline httplib::Result get(int port, std::string_view host, const std::string& target) {
  return clientFor(port).Get(target, hostHeader(host));
}

// A page of the site's (GBK) as UTF-8.
inline std::string utf8FromGbk(const std::string& gbk) {
  iconv_t converter = iconv_open("UTF-8", "GBK");
  std::string out(gbk.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char* to = out.data();
  size_t toLeft = out.size();
  iconv(converter, &in, &inLeft, &to, &toLeft);
  iconv_close(converter);
  out.resize(out.size() - toLeft);
  return out;
}

// Logs in at the passport's form; the session cookie ("_xs=...") it sets, "" when it sets none.
inline std::string logInSession(int port, std::string_view name, std::string_view password) {
  httplib::Params form{{"loginName", std::string(name)}, {"loginPasswd", std::string(password)}};
  auto answer = clientFor(port).Post("/", hostHeader(hosts::kPassport), form);
  if (!answer) return {};
  for (const auto& [header, value] : answer->headers) {
    if (header == "Set-Cookie" && value.starts_with("_xs=")) return value.substr(0, value.find(';'));
  }
  return {};
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A pages folder under the system's temporary folder, removed with the object.
class TempPages {
 public:
  TempPages() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qimu-sample-site-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~TempPages() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  TempPages(const TempPages&) = delete;
  TempPages& operator=(const TempPages&) = delete;

  const std::filesystem::path& root() const { return root_; }

  void write(const std::string& relative, std::string_view bytes) const {
    std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace qimu::sample::testing
