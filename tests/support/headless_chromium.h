#pragma once
// Headless Chromium for the tests that check what a person sees: a page file rendered with a
// fresh profile, the site's hosts mapped to the sample site and no other name resolving, so
// nothing leaves the machine.
#include <cstdio>
#include <optional>
#include <string>

namespace qimu {

inline constexpr char kChromium[] = "/usr/bin/chromium";

// `text` as one single-quoted shell word.
inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs Chromium on `file` in `mode` (such as "--dump-dom" or "--screenshot=PATH") with the
// profile folder `profile`; *.example.com reaches 127.0.0.1:`sitePort`. Chromium's standard
// output, or nothing when it failed.
inline std::optional<std::string> runHeadlessChromium(const std::string& file,
                                                      const std::string& mode,
                                                      const std::string& profile, int sitePort) {
  const std::string command =
      std::string("timeout 120 ") + kChromium +
      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
      " --disable-background-networking --disable-component-update --disable-sync"
      " --no-proxy-server --user-data-dir=" + shellQuoted(profile) +
      " --host-resolver-rules=" +
      shellQuoted("MAP *.example.com 127.0.0.1:" + std::to_string(sitePort) + ",MAP * ~NOTFOUND") +
      " --window-size=320,480 " + mode + " " + shellQuoted("file://" + file) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

}  // namespace qimu
