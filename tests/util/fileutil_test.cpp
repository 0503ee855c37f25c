/*
 * Runs the file helper against a real filesystem and checks both the number a call returns and
 * what is left on disk afterwards. The fixture supplies a temporary directory and a sample source
 * tree, and Tree turns a directory into a map so that whole trees compare in one expectation. Two
 * return conventions are pinned down here: copying and creating give 0 for success and -1 for
 * failure, while deleting and asking give 1 for done or yes and 0 for nothing done or no.
 */
#include "marvik/util/fileutil.h"
#include "marvik/util/pathutil.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

// Every file and directory under `root`, by relative path; directories map to "/".
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  // With the error_code overloads a missing root gives an empty map instead of an exception. Links
  // to directories are listed but not entered, which is the iterator's default.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string relative = fs::relative(it->path(), root).string();
    // is_directory follows links, so a link to a directory would show up as "/" too.
    tree[relative] = it->is_directory() ? "/" : ReadFileBytes(it->path().string());
  }
  return tree;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // Looks at the link itself, not its target, so a dangling link still exists. The delete tests
  // rely on this to see that a link has really gone.
  return fs::exists(fs::symlink_status(path, ec));
}

class FileUtilTest : public testing::Test {
 protected:
  // A small source tree: files at the top and two levels down, an empty subdirectory and
  // binary content with NUL bytes.
  std::string MakeSourceTree() {
    const std::string src = m_dir.File("src");
    fs::create_directories(src + "/sub/deeper");
    fs::create_directories(src + "/empty");
    WriteFileBytes(src + "/a.txt", "top");
    WriteFileBytes(src + "/sub/b.txt", "middle");
    // The explicit length keeps all five bytes; without it the string would end at the NUL and
    // hold only "x".
    WriteFileBytes(src + "/sub/deeper/c.bin", std::string("x\0y\r\n", 5));
    return src;
  }

  // Must stay in step with MakeSourceTree: three files with their contents and three directories,
  // the empty one included.
  const std::map<std::string, std::string> m_expectedTree{
      {"a.txt", "top"},   {"empty", "/"},     {"sub", "/"}, {"sub/b.txt", "middle"},
      {"sub/deeper", "/"}, {"sub/deeper/c.bin", std::string("x\0y\r\n", 5)}};

  CTempDir m_dir;
  CFileUtil m_util;
};

TEST_F(FileUtilTest, CopyDirectoryIfExistsWithMissingSourceCreatesNothing) {
  const std::string dst = m_dir.File("dst");
  EXPECT_EQ(m_util.CopyDirectoryIfExists(m_dir.File("missing"), dst), -1);
  EXPECT_FALSE(Exists(dst));
}

TEST_F(FileUtilTest, CopyDirectoryIfExistsWithEmptySourceCopiesNothing) {
  fs::create_directory(m_dir.File("src"));
  const std::string dst = m_dir.File("dst");
  EXPECT_EQ(m_util.CopyDirectoryIfExists(m_dir.File("src"), dst), 0);
  // Tree is also empty for a missing directory, so this holds whether or not the destination gets
  // created.
  EXPECT_TRUE(Tree(dst).empty());
}

TEST_F(FileUtilTest, CopyFromAFileFails) {
  WriteFileBytes(m_dir.File("file"), "content");
  EXPECT_EQ(m_util.CopyDirectoryIfExists(m_dir.File("file"), m_dir.File("dst")), -1);
  EXPECT_EQ(m_util.CopyDirectory(m_dir.File("file"), m_dir.File("dst"), ""), -1);
  EXPECT_EQ(m_util.CopyDirectory(m_dir.File("missing"), m_dir.File("dst"), ""), -1);
  EXPECT_FALSE(Exists(m_dir.File("dst")));
}

// Trailing slashes on either side must not change where subdirectories land: their targets are
// found by replacing the source path with the destination path.
TEST_F(FileUtilTest, CopyDirectoryCopiesTheWholeTreeIntoAMissingDestination) {
  const std::string src = MakeSourceTree();
  const struct {
    const char* sourceSuffix;
    const char* destinationSuffix;
  } cases[] = {{"", ""}, {"/", ""}, {"", "/"}, {"//", "/"}};
  int n = 0;
  for (const auto& c : cases) {
    // The counter gives each case its own out0 to out3, so two missing levels lie above the
    // destination every time and no case sees files from an earlier one.
    const std::string dst = m_dir.File("out" + std::to_string(n++) + "/nested/dst");
    SCOPED_TRACE(std::string("source suffix \"") + c.sourceSuffix + "\", destination suffix \"" +
                 c.destinationSuffix + "\"");
    EXPECT_EQ(m_util.CopyDirectoryIfExists(src + c.sourceSuffix, dst + c.destinationSuffix), 0);
    EXPECT_EQ(Tree(dst), m_expectedTree);
  }
  // The source has to come through all the copies unchanged.
  EXPECT_EQ(Tree(src), m_expectedTree);
}

TEST_F(FileUtilTest, CopyDirectoryOverwritesExistingTargets) {
  const std::string src = MakeSourceTree();
  const std::string dst = m_dir.File("dst");
  fs::create_directories(dst + "/sub");
  // The old text is longer than the new "top", so a copy that overwrote without truncating would
  // leave a tail behind.
  WriteFileBytes(dst + "/a.txt", "a much longer old content");
  WriteFileBytes(dst + "/sub/b.txt", "old");
  WriteFileBytes(dst + "/kept.txt", "not in the source");

  EXPECT_EQ(m_util.CopyDirectory(src, dst, dst), 0);
  // Copying merges: files of the same name are replaced, and those found only in the destination
  // stay.
  auto expected = m_expectedTree;
  expected["kept.txt"] = "not in the source";
  EXPECT_EQ(Tree(dst), expected);
}

// A link back up the tree would otherwise make the copy recurse until paths grow too long.
TEST_F(FileUtilTest, CopyDirectoryDoesNotFollowLinksToDirectories) {
  const std::string src = MakeSourceTree();
  fs::create_directory_symlink(src, src + "/sub/loop");
  const std::string dst = m_dir.File("dst");
  EXPECT_EQ(m_util.CopyDirectory(src, dst, dst), 0);
  // The expected tree has no "sub/loop", so the link must be left out altogether, not copied as a
  // link or as an empty directory.
  EXPECT_EQ(Tree(dst), m_expectedTree);
}

TEST_F(FileUtilTest, DeleteDirectoryIgnoresTrailingSlashes) {
  for (const char* suffix : {"", "/", "///"}) {
    SCOPED_TRACE(std::string("suffix \"") + suffix + "\"");
    // Built anew in each round, because the round before has deleted it.
    const std::string src = MakeSourceTree();
    EXPECT_EQ(m_util.DeleteDirectory(src + suffix), 1);
    EXPECT_FALSE(Exists(src));
  }
}

TEST_F(FileUtilTest, DeleteDirectoryOfWhatCannotBeListedIsZero) {
  WriteFileBytes(m_dir.File("file"), "content");
  EXPECT_EQ(m_util.DeleteDirectory(m_dir.File("missing")), 0);
  EXPECT_EQ(m_util.DeleteDirectory(m_dir.File("missing/")), 0);
  EXPECT_EQ(m_util.DeleteDirectory(m_dir.File("file")), 0);
  // A result of 0 must also mean that the file was left as it was.
  EXPECT_EQ(ReadFileBytes(m_dir.File("file")), "content");
}

// Deleting a tree removes links inside it, never what they point to.
TEST_F(FileUtilTest, DeleteLeavesTheTargetsOfLinksAlone) {
  // Lies beside the source tree, not below it, so a delete could reach it only by following a
  // link.
  const std::string outside = m_dir.File("outside");
  fs::create_directory(outside);
  WriteFileBytes(outside + "/precious.txt", "keep");
  const std::string src = MakeSourceTree();
  fs::create_directory_symlink(outside, src + "/sub/link");
  fs::create_symlink(outside + "/precious.txt", src + "/file-link");
  fs::create_directory_symlink(outside, m_dir.File("top-link"));

  EXPECT_EQ(m_util.DeletePath(src), 1);
  EXPECT_FALSE(Exists(src));
  // The order matters: DeleteDirectory refuses a link even when it leads to a directory, and
  // DeletePath then returns 1 only because the link is still there to remove.
  EXPECT_EQ(m_util.DeleteDirectory(m_dir.File("top-link")), 0);
  EXPECT_EQ(m_util.DeletePath(m_dir.File("top-link")), 1);
  EXPECT_FALSE(Exists(m_dir.File("top-link")));
  EXPECT_EQ(ReadFileBytes(outside + "/precious.txt"), "keep");
}

TEST_F(FileUtilTest, DeletePathRemovesFilesAndTrees) {
  WriteFileBytes(m_dir.File("file"), "content");
  const std::string src = MakeSourceTree();
  EXPECT_EQ(m_util.DeletePath(m_dir.File("file")), 1);
  EXPECT_FALSE(Exists(m_dir.File("file")));
  EXPECT_EQ(m_util.DeletePath(src + "/"), 1);
  EXPECT_FALSE(Exists(src));
  EXPECT_EQ(m_util.DeletePath(m_dir.File("missing")), 0);
}

TEST_F(FileUtilTest, IsDirectoryOnlyForExistingDirectories) {
  WriteFileBytes(m_dir.File("file"), "");
  fs::create_directory_symlink(m_dir.Path(), m_dir.File("link"));
  EXPECT_EQ(m_util.IsDirectory(m_dir.Path()), 1);
  // Unlike the deletes, this question follows links.
  EXPECT_EQ(m_util.IsDirectory(m_dir.File("link")), 1);
  EXPECT_EQ(m_util.IsDirectory(m_dir.File("file")), 0);
  EXPECT_EQ(m_util.IsDirectory(m_dir.File("missing")), 0);
  EXPECT_EQ(m_util.IsDirectory(""), 0);
}

TEST_F(FileUtilTest, MakeDirectoryCreatesEveryMissingLevel) {
  // The repeated path checks that an existing directory counts as success, and "a/d/" adds a
  // sibling under a level that is already there.
  for (const char* path : {"a/b/c", "a/b/c", "x/y//", "a/d/"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(m_util.MakeDirectory(m_dir.File(path)), 0);
    EXPECT_EQ(m_util.IsDirectory(m_dir.File(path)), 1);
  }
}

TEST_F(FileUtilTest, MakeDirectoryFailsWhenAFileIsInTheWay) {
  WriteFileBytes(m_dir.File("file"), "content");
  EXPECT_EQ(m_util.MakeDirectory(m_dir.File("file")), -1);
  // A file cannot serve as a parent level, so this fails too, and the file keeps its content.
  EXPECT_EQ(m_util.MakeDirectory(m_dir.File("file/sub")), -1);
  EXPECT_EQ(ReadFileBytes(m_dir.File("file")), "content");
}

TEST_F(FileUtilTest, CreateEmptyFileCreatesOrTruncates) {
  EXPECT_EQ(m_util.CreateEmptyFile(m_dir.File("new")), 0);
  WriteFileBytes(m_dir.File("old"), "content");
  EXPECT_EQ(m_util.CreateEmptyFile(m_dir.File("old")), 0);
  EXPECT_EQ(fs::file_size(m_dir.File("new")), 0u);
  EXPECT_EQ(fs::file_size(m_dir.File("old")), 0u);
  // Missing parent directories are not created, unlike in MakeDirectory.
  EXPECT_EQ(m_util.CreateEmptyFile(m_dir.File("missing/new")), -1);
  EXPECT_EQ(m_util.CreateEmptyFile(m_dir.Path()), -1);
}

TEST_F(FileUtilTest, ModulePathIsTheRunningTestProgram) {
  const std::string path = m_util.GetModulePath();
  // Tied to the name of the test binary, so renaming that program breaks this expectation.
  EXPECT_EQ(CPathUtil().GetFileName(path), "util_tests");
  // The link under /proc exists on Linux, and canonical resolves it to the absolute path of the
  // running program.
  EXPECT_EQ(path, fs::canonical("/proc/self/exe").string());
}

// Sets TMPDIR for its lifetime.
class CScopedTmpDir final {
 public:
  explicit CScopedTmpDir(const std::string& value) {
    // Copied into a string before the variable is changed, since setenv may invalidate the pointer
    // that getenv returned.
    if (const char* previous = std::getenv("TMPDIR")) m_previous = previous;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  // Puts the environment back even when a failed assertion leaves the test early; the variable
  // belongs to the whole process.
  ~CScopedTmpDir() {
    if (m_previous) {
      ::setenv("TMPDIR", m_previous->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  // Empty when the variable was not set, which differs from set to an empty string: the first is
  // undone by unsetenv.
  std::optional<std::string> m_previous;
};

TEST_F(FileUtilTest, MakeTempFileNameCreatesAUniqueEmptyFile) {
  // Needs a name: an unnamed object would be destroyed at the end of this statement and restore
  // the variable before the calls.
  const CScopedTmpDir tmp(m_dir.Path());
  const std::string first = m_util.MakeTempFileName();
  const std::string second = m_util.MakeTempFileName();
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with this prefix.
    EXPECT_EQ(name.rfind(m_dir.Path() + "AIR", 0), 0u) << name;
    // Stops the test here if the file is missing, because file_size would throw.
    ASSERT_TRUE(fs::is_regular_file(name)) << name;
    EXPECT_EQ(fs::file_size(name), 0u);
  }
}

TEST_F(FileUtilTest, MakeTempFileNameIsEmptyWhenTheFileCannotBeCreated) {
  const CScopedTmpDir tmp(m_dir.File("missing"));
  // An unusable TMPDIR gives an empty name, with no fallback to another directory.
  EXPECT_EQ(m_util.MakeTempFileName(), "");
}

}  // namespace
