/*
 * Runs the shared file manager against real files in a per-test home folder and checks both
 * results and the errno values reported on failure. The fixture turns short names into paths below
 * that home, so a test can name its files freely and list the whole folder to prove nothing else
 * was left there. Failing calls go through keepError, which leaves the reason in a local Error for
 * the next expectation. Several tests build on steps made earlier in the same body, so the order
 * of statements matters.
 */
#include "platform/foundation/file_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/foundation/app_home.h"
#include "support/keep_error.h"

namespace qimu {
namespace {

namespace fs = std::filesystem;

class FileManagerTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return home_.path() + "/" + name; }
  void put(const std::string& name, std::string_view text) {
    // A fatal assertion inside a helper leaves only the helper, so the calling test runs on after
    // a failed write and its later expectations may fail as well.
    ASSERT_TRUE(files_.writeFileAtomically(at(name), dataFromString(text)));
  }
  // Any read failure becomes "<missing>", so a comparison fails with readable text instead of
  // dereferencing an empty result.
  std::string read(const std::string& name) const {
    auto d = files_.contentsAtPath(at(name));
    return d ? stringFromData(*d) : "<missing>";
  }
  std::vector<std::string> list(const std::string& name = "") const {
    // An empty name stands for the home folder itself, which list() uses to check everything a
    // test has left behind.
    auto names = files_.contentsOfDirectoryAtPath(name.empty() ? home_.path() : at(name));
    return names ? *names : std::vector<std::string>{"<missing>"};
  }

  ScopedTestHome home_;
  FileManager& files_ = FileManager::defaultManager();
};

TEST_F(FileManagerTest, ExistenceTellsFilesFromFolders) {
  put("file", "x");
  ASSERT_TRUE(files_.createDirectoryAtPath(at("folder")));
  ASSERT_EQ(::symlink(at("folder").c_str(), at("link-to-folder").c_str()), 0);
  // The target is never created. The table expects false for this link, since existence is judged
  // by what a link leads to and not by the link itself.
  ASSERT_EQ(::symlink(at("nowhere").c_str(), at("dangling").c_str()), 0);
  struct Case {
    const char* name;
    bool exists;
    bool isDirectory;
  } cases[] = {
      {"file", true, false},      {"folder", true, true},    {"link-to-folder", true, true},
      {"dangling", false, false}, {"missing", false, false}, {"file/below-a-file", false, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
    // fails. For missing paths this means false has to be written too.
    bool isDirectory = !c.isDirectory;
    EXPECT_EQ(files_.fileExistsAtPath(at(c.name), &isDirectory), c.exists) << c.name;
    EXPECT_EQ(isDirectory, c.isDirectory) << c.name;
  }
  // The flag pointer may be left out.
  EXPECT_FALSE(files_.fileExistsAtPath(""));
}

TEST_F(FileManagerTest, CreatesFoldersWithAndWithoutParents) {
  put("file", "x");
  // The rows run in order against one tree. The first row makes "a/b/c", which lets the second
  // find it in place, makes the third fail with EEXIST, and lets "a/d" succeed without
  // intermediates because "a" is there by then.
  struct Case {
    const char* name;
    bool intermediates;
    bool ok;
    int code;
  } cases[] = {
      {"a/b/c", true, true, 0},           {"a/b/c", true, true, 0},  // already there: fine
      {"a/b/c", false, false, EEXIST},    {"x/y", false, false, ENOENT}, {"a/d", false, true, 0},
      {"file", true, false, EEXIST},  // a file in the way is not a folder
      {"file/sub", true, false, ENOTDIR},
  };
  for (const auto& c : cases) {
    auto made = files_.createDirectoryAtPath(at(c.name), c.intermediates);
    EXPECT_EQ(made.has_value(), c.ok) << c.name;
    // The check on made keeps error() from being called on a success when the expectation above
    // has already failed.
    if (!c.ok && !made) {
      const Error& error = made.error();
      EXPECT_EQ(error.domain, kPosixErrorDomain) << c.name;
      EXPECT_EQ(error.code, c.code) << c.name << ": " << error.localizedDescription();
      EXPECT_NE(error.localizedDescription().find(at(c.name)), std::string::npos);
    }
  }
  bool isDirectory = false;
  EXPECT_TRUE(files_.fileExistsAtPath(at("a/b/c"), &isDirectory) && isDirectory);
  // The file that stood in the way of two rows must come through unchanged.
  EXPECT_EQ(read("file"), "x");
}

TEST_F(FileManagerTest, RemovesRecursivelyButNotThroughLinks) {
  ASSERT_TRUE(files_.createDirectoryAtPath(at("tree/sub")));
  put("tree/sub/leaf", "1");
  ASSERT_TRUE(files_.createDirectoryAtPath(at("kept")));
  put("kept/precious", "2");
  // The link lies inside the tree but leads to a folder outside it. Removal has to delete the link
  // as an entry; following it would destroy kept/precious.
  ASSERT_EQ(::symlink(at("kept").c_str(), at("tree/link").c_str()), 0);

  Error error;
  ASSERT_TRUE(keepError(files_.removeItemAtPath(at("tree")), error))
      << error.localizedDescription();
  EXPECT_FALSE(files_.fileExistsAtPath(at("tree")));
  EXPECT_EQ(read("kept/precious"), "2");

  EXPECT_FALSE(keepError(files_.removeItemAtPath(at("tree")), error));
  EXPECT_EQ(error.code, ENOENT);
}

TEST_F(FileManagerTest, CopiesFilesAndFoldersWithoutReplacing) {
  put("src.txt", "contents");
  // chmod is not subject to the umask, so the source has exactly 0640 and the copy must show the
  // same bits.
  ASSERT_TRUE(::chmod(at("src.txt").c_str(), 0640) == 0);
  ASSERT_TRUE(files_.createDirectoryAtPath(at("dir/inner")));
  put("dir/inner/f", "deep");
  put("taken", "old");

  Error error;
  ASSERT_TRUE(keepError(files_.copyItemAtPath(at("src.txt"), at("copy.txt")), error))
      << error.localizedDescription();
  EXPECT_EQ(read("copy.txt"), "contents");
  struct stat st;
  ASSERT_EQ(::stat(at("copy.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  ASSERT_TRUE(keepError(files_.copyItemAtPath(at("dir"), at("dir2")), error))
      << error.localizedDescription();
  EXPECT_EQ(read("dir2/inner/f"), "deep");

  // An existing target is refused with EEXIST and keeps its old text; copying never replaces.
  EXPECT_FALSE(keepError(files_.copyItemAtPath(at("src.txt"), at("taken")), error));
  EXPECT_EQ(error.code, EEXIST);
  EXPECT_EQ(read("taken"), "old");
  EXPECT_FALSE(keepError(files_.copyItemAtPath(at("missing"), at("other")), error));
  EXPECT_EQ(error.code, ENOENT);
  // The parent folder of the target is not created. Only the failure is checked here, not its
  // code.
  EXPECT_FALSE(keepError(files_.copyItemAtPath(at("src.txt"), at("no-folder/x")), error));

  // The full listing shows that the failed copies left nothing behind: neither "other" nor
  // "no-folder" appears.
  EXPECT_EQ(list(), (std::vector<std::string>{"copy.txt", "dir", "dir2", "src.txt", "taken"}));
}

TEST_F(FileManagerTest, AttributesOfItemsAndFileSystems) {
  put("f", "12345");
  // Five seconds of slack allow for file times coarser than the clock. The accepted window then
  // runs from 5 seconds before now to 55 seconds after it.
  const double before = static_cast<double>(std::time(nullptr)) - 5;
  Error error;
  auto a = keepError(files_.attributesOfItemAtPath(at("f")), error);
  ASSERT_TRUE(a) << error.localizedDescription();
  EXPECT_EQ(a->size, 5u);
  EXPECT_FALSE(a->isDirectory);
  EXPECT_GT(a->modificationDate.timeIntervalSince1970(), before);
  EXPECT_LT(a->modificationDate.timeIntervalSince1970(), before + 60);
  auto folder = files_.attributesOfItemAtPath(home_.path());
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->isDirectory);
  EXPECT_FALSE(keepError(files_.attributesOfItemAtPath(at("missing")), error));
  EXPECT_EQ(error.code, ENOENT);

  auto fsAttrs = keepError(files_.attributesOfFileSystemForPath(home_.path()), error);
  ASSERT_TRUE(fsAttrs) << error.localizedDescription();
  EXPECT_GT(fsAttrs->size, 0u);
  EXPECT_LE(fsAttrs->freeSize, fsAttrs->size);
  EXPECT_FALSE(keepError(files_.attributesOfFileSystemForPath(at("missing/deeper")), error));
  EXPECT_EQ(error.domain, kPosixErrorDomain);
  EXPECT_EQ(error.code, ENOENT);
}

TEST_F(FileManagerTest, ReadsWholeFilesOrExplainsWhyNot) {
  Data big(300000);
  // Multiplying by 7, which is odd, walks through all 256 byte values before repeating (index 37
  // gives 259, stored as 3), so zero bytes and bytes above 127 are covered.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(files_.writeFileAtomically(at("big"), big));
  EXPECT_EQ(*files_.contentsAtPath(at("big")), big);
  put("empty", "");
  // An empty file is a success holding no bytes, which callers can tell from a missing one.
  EXPECT_EQ(*files_.contentsAtPath(at("empty")), Data{});

  Error error;
  EXPECT_FALSE(keepError(files_.contentsAtPath(at("missing")), error));
  EXPECT_EQ(error.code, ENOENT);
  EXPECT_FALSE(keepError(files_.contentsAtPath(home_.path()), error));
  EXPECT_EQ(error.code, EISDIR);
}

// A bounded read takes a regular file within its size and nothing else: what could keep the
// reader waiting (a FIFO nobody writes, a terminal) or never end (/dev/zero) is refused at once,
// unread.
TEST_F(FileManagerTest, ABoundedReadTakesOnlyARegularFileWithinItsSize) {
  put("sheet", "p{margin:0}");
  ASSERT_EQ(::symlink(at("sheet").c_str(), at("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  // The sheet is 11 bytes long, so a limit of 11 reads it and a limit of 10 gives EFBIG: the limit
  // is inclusive. A link is judged by its target and read as a regular file.
  struct Case {
    std::string path;
    uint64_t limit;
    int code;  // 0: read
  } cases[] = {
      {at("sheet"), 11, 0},
      {at("link"), 64, 0},
      {at("sheet"), 10, EFBIG},
      {at("fifo"), 64, EINVAL},
      {"/dev/zero", 64, EINVAL},
      {"/dev/null", 64, EINVAL},
      {home_.path(), 64, EISDIR},
      {at("missing"), 64, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " within " + std::to_string(c.limit));
    Error error;
    auto bytes = keepError(files_.contentsOfRegularFileAtPath(c.path, c.limit), error);
    if (c.code == 0) {
      ASSERT_TRUE(bytes);
      EXPECT_EQ(stringFromData(*bytes), "p{margin:0}");
    } else {
      EXPECT_FALSE(bytes);
      EXPECT_EQ(error.code, c.code);
      EXPECT_NE(error.localizedDescription().find(c.path), std::string::npos) << error.localizedDescription();
    }
  }
}

TEST_F(FileManagerTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  put("f", "first");
  // An unusual mode makes the check below meaningful: a replacement file would otherwise bring its
  // own default mode instead of 0604.
  ASSERT_EQ(::chmod(at("f").c_str(), 0604), 0);
  put("f", "second, longer");
  EXPECT_EQ(read("f"), "second, longer");
  struct stat st;
  ASSERT_EQ(::stat(at("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);

  Error error;
  EXPECT_FALSE(
      keepError(files_.writeFileAtomically(at("no-folder/f"), dataFromString("x")), error));
  EXPECT_EQ(error.code, ENOENT);
  ASSERT_TRUE(files_.createDirectoryAtPath(at("dir")));
  // The target is a folder, so the write fails late enough that a temporary file could exist. The
  // two listings show none remains beside the folder or inside it.
  EXPECT_FALSE(keepError(files_.writeFileAtomically(at("dir"), dataFromString("x")), error));
  EXPECT_EQ(list(), (std::vector<std::string>{"dir", "f"}));
  EXPECT_EQ(list("dir"), std::vector<std::string>{});
}

TEST_F(FileManagerTest, ReadersNeverSeeAHalfWrittenFile) {
  // The two contents differ in length and in letter, so a cut or mixed file equals neither.
  const Data a(200000, 'a');
  const Data b(100000, 'b');
  ASSERT_TRUE(files_.writeFileAtomically(at("f"), a));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      auto d = files_.contentsAtPath(at("f"));
      // A failed read counts as torn too, so the path may not vanish even for a moment during a
      // replacement.
      if (!d || !(*d == a || *d == b)) ++torn;
    }
  });
  // The file starts as a; even turns write b and odd turns write a, so each write changes the
  // content.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(files_.writeFileAtomically(at("f"), i % 2 ? a : b));
  // Has to be set before the join, since the reader loops until it sees it.
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

TEST_F(FileManagerTest, CorruptFilesAreMovedAsideWithoutOverwriting) {
  put("store.plist", "garbage 1");
  auto first = files_.moveAsideCorrupt(at("store.plist"));
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, at("store.plist.corrupt"));
  put("store.plist", "garbage 2");
  // The plain ".corrupt" name is taken by now, so the second file gets "-2" and the first keeps
  // its bytes.
  auto second = files_.moveAsideCorrupt(at("store.plist"));
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, at("store.plist.corrupt-2"));
  EXPECT_EQ(read("store.plist.corrupt"), "garbage 1");
  EXPECT_EQ(read("store.plist.corrupt-2"), "garbage 2");
  EXPECT_FALSE(files_.fileExistsAtPath(at("store.plist")));

  Error error;
  EXPECT_FALSE(keepError(files_.moveAsideCorrupt(at("store.plist")), error));
  EXPECT_EQ(error.code, ENOENT);
}

TEST_F(FileManagerTest, ListsFolderContentsSorted) {
  // Written out of order on purpose. The hidden file is listed as well and comes first, because
  // '.' sorts before the letters.
  for (const char* n : {"b", "a", ".hidden", "c"}) put(n, n);
  EXPECT_EQ(list(), (std::vector<std::string>{".hidden", "a", "b", "c"}));
  Error error;
  EXPECT_FALSE(keepError(files_.contentsOfDirectoryAtPath(at("a")), error));
  EXPECT_EQ(error.code, ENOTDIR);
}

}  // namespace
}  // namespace qimu
