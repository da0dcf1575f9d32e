#include "platform/display/browser_opening_page.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string_view>

#include "platform/display/display_server.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/path_component.h"

namespace qimu {

namespace {

constexpr std::string_view kOpeningFolderPrefix = "qimu-open-";
constexpr const char* kOpeningPageName = "open.html";

}  // namespace

std::string BrowserOpeningPage::folderBase() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && ::access(runtime, W_OK | X_OK) == 0 ? runtime : AppHome::temporaryPath();
}

void BrowserOpeningPage::removeLeftOvers(const std::string& base) {
  DIR* listing = ::opendir(base.c_str());
  if (!listing) return;
  const int baseFolder = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, kOpeningFolderPrefix.size()) != kOpeningFolderPrefix) continue;
    // Never through a link, never another user's folder.
    const int folder = ::openat(baseFolder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) continue;
    struct stat info {};
    // A page that lives holds its folder's lock; the lock is kept while the folder goes, so a
    // page being made meanwhile sees its folder gone and makes another.
    if (::fstat(folder, &info) == 0 && info.st_uid == ::geteuid() && ::flock(folder, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(folder, kOpeningPageName, 0);
      ::unlinkat(baseFolder, entry->d_name, AT_REMOVEDIR);  // fails, and keeps it, when it holds more
    }
    ::close(folder);
  }
  ::closedir(listing);
}

std::unique_ptr<BrowserOpeningPage> BrowserOpeningPage::write(DisplayServer& display, std::ostream& err) {
  auto page = std::unique_ptr<BrowserOpeningPage>(new BrowserOpeningPage);
  const std::string base = folderBase();
  // A folder removed as a left-over between its making and its lock is made again.
  for (int attempt = 0; page->folderLock_ < 0; ++attempt) {
    std::string folder = appendPathComponent(base, std::string(kOpeningFolderPrefix) + "XXXXXX");
    if (::mkdtemp(folder.data()) == nullptr) return page->fail(err, folder);
    const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0 || ::fstat(lock, &info) != 0) {
      const int why = errno;
      if (lock >= 0) ::close(lock);
      ::rmdir(folder.c_str());
      errno = why;
      return page->fail(err, folder);
    }
    if (info.st_nlink == 0 && attempt < 3) {
      ::close(lock);
      continue;
    }
    page->folder_ = folder;
    page->folderLock_ = lock;
  }
  page->path_ = appendPathComponent(page->folder_, kOpeningPageName);
  const int fd = ::open(page->path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return page->fail(err, page->path_);
  // The page goes once it led the browser on: what is left of it then is no use to anyone.
  const std::string address = display.oneTimeAddress([path = page->path_, used = page->used_] {
    used->store(true);
    ::unlink(path.c_str());
  });
  const std::string html =
      "<!DOCTYPE html>\n<meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta http-equiv=\"refresh\" content=\"0; url=" + address + "\">\n<title>qimu</title>\n"
      "<p><a href=\"" + address + "\">Open qimu</a></p>\n";
  const bool written = ::write(fd, html.data(), html.size()) == static_cast<ssize_t>(html.size());
  ::close(fd);
  if (!written) return page->fail(err, page->path_);
  return page;
}

BrowserOpeningPage::~BrowserOpeningPage() {
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
  if (folderLock_ >= 0) ::close(folderLock_);
}

std::unique_ptr<BrowserOpeningPage> BrowserOpeningPage::fail(std::ostream& err, const std::string& where) {
  err << "qimu: --open: no page for the browser can be written (" << where << ": " << std::strerror(errno)
      << "); open the address yourself\n";
  err.flush();
  return nullptr;
}

}  // namespace qimu
