/*
 * Builds small trees of files, folders and a symbolic link, then checks the byte totals that the
 * UtilFile size functions report for them. Expected totals combine the byte counts written with
 * what lstat gives for folders and links, since those sizes depend on the file system. The first
 * test compares the variants on one tree and on absent paths; the second takes a walk past its
 * path length limit.
 */
#include "common/storage/util_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/storage/periphery_test_folder.h"

namespace qimu {
namespace {

using periphery_test::TestFolder;
using periphery_test::writeBytes;

// lstat does not follow a link, so for a link this is the size of the link itself. A failed call
// is reported with the path and yields 0, because st starts zeroed.
uint64_t ownSize(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return static_cast<uint64_t>(st.st_size);
}

TEST(UtilFileTest, FileAndFolderSizes) {
  TestFolder root;
  EXPECT_EQ(UtilFile::folderSizeAtPath3(root.path()),
            0u);  // empty: the root's own size is not added
  EXPECT_EQ(UtilFile::folderSizeAtPath1(root.path()), 0u);

  writeBytes(root.file("ten"), 10);
  EXPECT_EQ(UtilFile::folderSizeAtPath3(root.path()), 10u);
  EXPECT_EQ(UtilFile::folderSizeAtPath3(root.path() + "/"), 10u);

  std::filesystem::create_directories(root.file("sub/deeper"));
  writeBytes(root.file("sub/deeper/five"), 5);
  ASSERT_EQ(::symlink("ten", root.file("link").c_str()), 0);
  const uint64_t folders = ownSize(root.file("sub")) + ownSize(root.file("sub/deeper"));
  const uint64_t link = ownSize(root.file("link"));

  // A link counts as itself in the C walk and fileSizeAtPath2, as its target in fileSizeAtPath1.
  EXPECT_EQ(UtilFile::fileSizeAtPath1(root.file("link")), 10u);
  EXPECT_EQ(UtilFile::fileSizeAtPath2(root.file("link")), link);
  EXPECT_EQ(UtilFile::folderSizeAtPath3(root.path()), 15u + folders + link);
  EXPECT_EQ(UtilFile::folderSizeAtPath2(root.path()), 15u + folders + link);
  // 25 is 10 for ten, 5 for five and 10 more for the link, counted here by its target.
  EXPECT_EQ(UtilFile::folderSizeAtPath1(root.path()), 25u + folders);

  for (const std::string& missing : {root.file("missing"), std::string()}) {
    EXPECT_EQ(UtilFile::fileSizeAtPath1(missing), 0u);
    EXPECT_EQ(UtilFile::fileSizeAtPath2(missing), 0u);
    EXPECT_EQ(UtilFile::folderSizeAtPath1(missing), 0u);
    EXPECT_EQ(UtilFile::folderSizeAtPath2(missing), 0u);
    EXPECT_EQ(UtilFile::folderSizeAtPath3(missing), 0u);
  }
  EXPECT_EQ(UtilFile::_folderSizeAtPath(nullptr), 0u);
  EXPECT_EQ(UtilFile::folderSizeAtPath3(root.file("ten")), 0u);  // not a folder
}

TEST(UtilFileTest, WalkSkipsEntriesBeyondThePathLimitWithoutOverflow) {
  TestFolder root;
  writeBytes(root.file("near"), 3);
  // Folders of 200-byte names until a file's path passes the limit.
  std::string path = root.path();
  const std::string name(200, 'd');
  uint64_t counted = 3;
  // The two added ones are the slash and the terminating NUL. The loop stops at the deepest folder
  // that still fits, whose own size therefore belongs in the total.
  while (path.size() + 1 + name.size() + 1 < UtilFile::kMaxPathBytes) {
    path += "/" + name;
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    counted += ownSize(path);
  }
  const std::string tooLong = path + "/" + name;
  ASSERT_GT(tooLong.size() + 1, UtilFile::kMaxPathBytes);
  writeBytes(tooLong, 7);
  EXPECT_EQ(UtilFile::folderSizeAtPath3(root.path()), counted);
  // The file-manager walks have no such limit.
  EXPECT_EQ(UtilFile::folderSizeAtPath2(root.path()), counted + 7);
}

}  // namespace
}  // namespace qimu
