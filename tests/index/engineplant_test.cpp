// engine.so comes only from the program's own folder: an engine.so planted in the current
// folder, on LD_LIBRARY_PATH or in the data folder is never loaded, by the programs run as
// child processes (the search path is read when a process starts).
#include "marvik/index/enginelibrary.h"
#include "marvik/platform/programpath.h"
#include "marvik/platform/textfile.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;

struct ChildResult {
  int exitCode = -1;
  std::string out;
};

// Runs `argv` in the folder `cwd` with this process's environment and the `env` entries
// ("NAME=value", replacing any of the same name). `whileWaiting` runs once the child has
// written its first line, before a line is written to its standard input. Returns its
// standard output.
ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& cwd, const std::function<void()>& whileWaiting = {}) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const std::string& extra : env) replaced |= text.starts_with(extra.substr(0, extra.find('=') + 1));
    if (!replaced) environment.emplace_back(text);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  // Built before fork: only async-signal-safe calls after it.
  std::vector<char*> argvPointers, envPointers;
  for (const std::string& arg : argv) argvPointers.push_back(const_cast<char*>(arg.c_str()));
  for (const std::string& entry : environment) envPointers.push_back(const_cast<char*>(entry.c_str()));
  argvPointers.push_back(nullptr);
  envPointers.push_back(nullptr);

  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    if (::chdir(cwd.c_str()) == 0) ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ChildResult result;
  char c = 0;
  if (pid > 0 && whileWaiting) {
    while (::read(out[0], &c, 1) == 1 && (result.out += c, c != '\n')) {
    }
    whileWaiting();
  }
  if (pid > 0) {
    [[maybe_unused]] const ssize_t written = ::write(in[1], "\n", 1);
  }
  ::close(in[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// A folder tree with the planted engine.so in each place where a careless loader would look.
class EnginePlantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"cwd", "libpath", "data"}) {
      std::filesystem::create_directory(m_root.File(dir));
      std::filesystem::copy_file(MARVIK_PLANTED_ENGINE, m_root.File(dir) + "/engine.so");
    }
  }

  std::vector<std::string> Environment() const {
    return {"LD_LIBRARY_PATH=" + m_root.File("libpath"), "MARVIK_DATA_DIR=" + m_root.File("data"),
            "MARVIK_PLANTED_MARK=" + Mark()};
  }
  std::string Mark() const { return m_root.File("mark"); }
  std::string Cwd() const { return m_root.File("cwd"); }
  bool MarkExists() const { return ::access(Mark().c_str(), F_OK) == 0; }

  CTempDir m_root;
};

// The trap works: loaded by its path, the planted library marks itself and answers "planted".
TEST_F(EnginePlantTest, PlantedLibraryMarksItselfWhenLoaded) {
  ::setenv("MARVIK_PLANTED_MARK", Mark().c_str(), 1);
  {
    CEngineLibrary planted(MARVIK_PLANTED_ENGINE);
    std::string text;
    EXPECT_EQ(planted.Analyse("<a name=221504><h1>200205-221504</h1>", text), 3);
    EXPECT_EQ(text, "planted");
  }
  ::unsetenv("MARVIK_PLANTED_MARK");
  EXPECT_EQ(ReadFileBytes(Mark()), "loaded\ncalled\n");
}

TEST_F(EnginePlantTest, ProgramsLoadOnlyTheEngineBesideThem) {
  const std::string bin = marvik::ProgramDirectory();
  const marvik::site::CSiteGenerator site{marvik::site::SiteOptions{}};
  ASSERT_TRUE(marvik::WriteTextFile(m_root.File("page.zel"), site.TopPage()));

  // The probe shows what it mapped; marvik-index shows the articles only the real engine finds.
  const ChildResult probe = RunChild({bin + "engine_probe"}, Environment(), Cwd());
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.out, "kind 1 200205-221504\nmapped " + RealPath(bin + "engine.so") + "\n");

  const ChildResult index = RunChild({bin + "marvik-index", "--file", m_root.File("page.zel")}, Environment(), Cwd());
  EXPECT_EQ(index.exitCode, 0);
  EXPECT_EQ(CountLines(index.out), site.TopArticles().size());
  EXPECT_EQ(index.out.find("planted"), std::string::npos);

  EXPECT_FALSE(MarkExists()) << ReadFileBytes(Mark());
}

// Once the program's file is removed (an upgrade replaced it while it runs) its folder cannot
// be found: no engine is loaded rather than one from the current folder.
TEST_F(EnginePlantTest, ProgramWhoseFileIsGoneLoadsNoEngine) {
  const std::string copy = m_root.File("engine_probe");
  std::filesystem::copy_file(marvik::ProgramDirectory() + "engine_probe", copy);
  const ChildResult probe = RunChild({copy, "--wait"}, Environment(), Cwd(), [&] { ::unlink(copy.c_str()); });
  EXPECT_EQ(probe.exitCode, 0);
  EXPECT_EQ(probe.out, "waiting\nkind -1 \n");
  EXPECT_FALSE(MarkExists()) << ReadFileBytes(Mark());
}

}  // namespace
