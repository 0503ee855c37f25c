// Kills crashsafe_writer at random moments, many times over, while it rewrites data.ini through
// the settings setters and a local copy and info.dat through the downloader, and checks after
// every kill that each file holds one whole content: that of the step the writer had begun, or
// that of the step before. The random moments come from a seed printed with any failure;
// MARVIK_CRASH_SEED=N repeats a run.
#include "tests/crashsafe/crashcontent.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"

#include "marvik/platform/atomicfile.h"
#include "marvik/platform/programpath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace marvik::crashsafe;
using marvik::test::CIndexSiteProcess;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

constexpr int kKills = 300;
// The longest wait between starting the writer and killing it. One round of the writer's
// three steps takes a few milliseconds, so kills land in every step and at every stage of it.
constexpr int kMaxDelayUs = 40'000;

uint64_t Seed() {
  if (const char* text = std::getenv("MARVIK_CRASH_SEED")) return std::strtoull(text, nullptr, 10);
  return std::random_device{}();
}

std::string WithCrLf(const std::string& lf) {
  std::string out;
  for (const char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Where two contents first differ, for a failure message.
std::string Difference(const std::string& actual, const std::string& expected) {
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return std::to_string(actual.size()) + " bytes instead of " + std::to_string(expected.size()) +
         ", first difference at byte " + std::to_string(i);
}

// The progress file: the step each file's writing last began (see crashcontent.h).
struct Progress {
  int64_t steps[kKinds];
};

bool WriteProgress(const std::string& path, const Progress& progress) {
  return WriteFileBytes(path, std::string(reinterpret_cast<const char*>(progress.steps), sizeof progress.steps));
}

Progress ReadProgress(const std::string& path) {
  Progress progress{};
  const std::string bytes = ReadFileBytes(path);
  if (bytes.size() == sizeof progress.steps) std::memcpy(progress.steps, bytes.data(), bytes.size());
  return progress;
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The temporary files in `dir`; fails the test for any other file that is not one of the three.
std::vector<std::string> TempFiles(const std::string& dir) {
  std::vector<std::string> temps;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    bool known = false;
    for (int kind = 0; kind < kKinds; ++kind) {
      const std::string prefix = std::string(FileName(kind)) + ".tmp-";
      if (name == FileName(kind)) known = true;
      if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
        temps.push_back(name);
        known = true;
      }
    }
    EXPECT_TRUE(known) << "unexpected file " << name;
  }
  return temps;
}

void MakeOlder(const std::string& path, long seconds) {
  struct timeval now {};
  ::gettimeofday(&now, nullptr);
  const struct timeval times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
  ::utimes(path.c_str(), times);
}

class CrashSafeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_site0.IsRunning());
    ASSERT_TRUE(m_site1.IsRunning());
    const CIndexSiteProcess* sites[2] = {&m_site0, &m_site1};
    for (int site = 0; site < 2; ++site) {
      int status = 0;
      m_pages[kLocalCopy][site] = WithCrLf(sites[site]->Get("/orvantis/", &status));
      ASSERT_EQ(status, 200);
      m_pages[kInfo][site] = WithCrLf(sites[site]->Get("/info.dat", &status));
      ASSERT_EQ(status, 200);
    }
    ASSERT_NE(m_pages[kLocalCopy][0], m_pages[kLocalCopy][1]);
    ASSERT_NE(m_pages[kInfo][0], m_pages[kInfo][1]);
    fs::create_directory(m_data);
    for (int kind = 0; kind < kKinds; ++kind) ASSERT_TRUE(WriteFileBytes(m_data + FileName(kind), Expected(kind, -1)));
  }

  // The whole content of file `kind` after step `step`.
  std::string Expected(int kind, int64_t step) const {
    return kind == kIni ? IniAfterStep(step) : m_pages[kind][SiteOfStep(step)];
  }

  // The writer's command line: it starts with step `start` of each file, and its first round
  // with file `first`.
  std::vector<std::string> WriterArgs(const int64_t (&start)[kKinds], int first) const {
    std::vector<std::string> args = {marvik::ProgramDirectory() + "crashsafe_writer", m_data, m_progress,
                                     m_site0.Url(), m_site1.Url()};
    for (const int64_t step : start) args.push_back(std::to_string(step));
    args.push_back(std::to_string(first));
    return args;
  }

  // Two sites whose top pages and info.dat differ, so that every step changes both files.
  CIndexSiteProcess m_site0{{"--articles", "3000", "--info-stamp", "2026/12/01 first notices"}};
  CIndexSiteProcess m_site1{{"--articles", "1800", "--seed", "7", "--info-stamp", "2026/12/24 second notices"}};
  CTempDir m_dir;
  const std::string m_data = m_dir.File("data/");
  const std::string m_progress = m_dir.File("progress");
  std::string m_pages[kKinds][2];
};

TEST_F(CrashSafeTest, EveryFileIsWholeAfterEveryKill) {
  const uint64_t seed = Seed();
  SCOPED_TRACE("MARVIK_CRASH_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> delayUs(0, kMaxDelayUs);
  const auto started = std::chrono::steady_clock::now();

  int64_t start[kKinds] = {0, 0, 0};  // the next step of each file
  int cutShort[kKinds] = {0, 0, 0};   // kills that came after a step began and before it ended
  size_t temps = 0;
  int kills = 0;
  for (; kills < kKills && !HasFailure(); ++kills) {
    Progress before{};
    for (int kind = 0; kind < kKinds; ++kind) before.steps[kind] = start[kind] - 1;
    ASSERT_TRUE(WriteProgress(m_progress, before));
    const pid_t pid = Spawn(WriterArgs(start, kills % kKinds));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status << ", kill " << kills;

    const Progress after = ReadProgress(m_progress);
    for (int kind = 0; kind < kKinds; ++kind) {
      SCOPED_TRACE(std::string(FileName(kind)) + " after kill " + std::to_string(kills));
      const int64_t begun = after.steps[kind];
      ASSERT_GE(begun, start[kind] - 1);
      const std::string actual = ReadFileBytes(m_data + FileName(kind));
      const std::string done = Expected(kind, begun);
      if (actual == done) {
        start[kind] = begun + 1;
      } else if (begun >= start[kind] && actual == Expected(kind, begun - 1)) {
        start[kind] = begun;
        ++cutShort[kind];
      } else {
        FAIL() << "neither the content of step " << begun << " nor that of the step before: "
               << Difference(actual, done);
      }
    }
    const size_t now = TempFiles(m_data).size();
    EXPECT_LE(now, temps + 1) << "one kill left more than one temporary file";
    temps = now;
  }

  // Leftovers of killed writers go with the next write once they are old; the files stay whole.
  for (const std::string& name : TempFiles(m_data)) MakeOlder(m_data + name, marvik::kStaleTempSeconds + 60);
  std::vector<std::string> once = WriterArgs(start, kIni);
  once.push_back("--once");
  const pid_t pid = Spawn(once);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (int kind = 0; kind < kKinds; ++kind) {
    const int64_t last = ReadProgress(m_progress).steps[kind];
    EXPECT_EQ(ReadFileBytes(m_data + FileName(kind)), Expected(kind, last)) << FileName(kind);
  }
  EXPECT_TRUE(TempFiles(m_data).empty());

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%d kills survived in %.1f s (seed %llu); cut short during a step: data.ini %d, local copy %d, "
              "info.dat %d; temporary files left before the clean-up: %zu\n",
              kills, seconds, static_cast<unsigned long long>(seed), cutShort[kIni], cutShort[kLocalCopy],
              cutShort[kInfo], temps);
}

}  // namespace
