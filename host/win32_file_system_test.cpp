/*
 * Runs the Windows host file system against real files in a temporary folder, and checks the error
 * table apart from it. Each fixture test takes its names from path(), which notes them so that
 * TearDown can remove whatever the test left under them. The tests cover bytes kept unchanged,
 * failures given as negative errno values, and use from several threads at once.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/file_system.h"
#include "host/host_errors.h"
#include "host/win32_errors.h"

namespace pexolin {
namespace {

TEST(Win32Errors, GiveTheStopNumbersLinuxGives) {
  const struct {
    DWORD error;
    uint8_t number;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 2},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_SHARING_VIOLATION, 5},
      {ERROR_DISK_FULL, 101},
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_WRITE_PROTECT, 150},
      {ERROR_NOT_READY, 152},
      {ERROR_GEN_FAILURE, 162},
      {ERROR_TOO_MANY_OPEN_FILES, 24},
      // Anything else is a general failure, never a Windows code that would
      // read as some Linux number.
      {ERROR_INVALID_PARAMETER, 162},
      {ERROR_FILENAME_EXCED_RANGE, 162},
      {ERROR_NOT_ENOUGH_MEMORY, 162},
  };
  for (const auto& c : cases) {
    // Goes through both mappings, Windows error to errno and errno to stop number, so a change in
    // either one shows here.
    EXPECT_EQ(errorNumberFor(errnoForWin32Error(c.error)), c.number) << "error " << c.error;
  }
}

// A folder of its own in the temporary folder, removed with what it holds.
class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The test name and the process id keep apart the folders of different tests and of test
    // processes running side by side.
    dir_ = std::string(temp) + "pexolin-" + test + "-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    for (const std::string& name : made_) {
      // An entry may be a file, a folder or never made, so both removals are tried and their
      // results ignored. The entries go first because RemoveDirectoryA takes only an empty folder.
      DeleteFileA(name.c_str());
      RemoveDirectoryA(name.c_str());
    }
    RemoveDirectoryA(dir_.c_str());
  }
  // Only forms and records the name; nothing is created on disk, which is why the "missing" case
  // can use it too.
  std::string path(const char* name) {
    made_.push_back(dir_ + "\\" + name);
    return made_.back();
  }

  FileSystem& fs_ = hostFileSystem();
  std::string dir_;
  std::vector<std::string> made_;
};

TEST_F(Win32FileSystemTest, KeepsEveryByteAsWritten) {
  const std::string name = path("bytes");
  // Holds what a text-mode stream would change or stop at: CR LF pairs, a lone CR, a lone LF and
  // 0x1A, besides a zero and 0xFF.
  const uint8_t bytes[] = {'1', '\r', '\n', '\r', 'x', '\n', 0x1A, 0, 0xFF, '\r', '\n'};
  const int32_t out = fs_.create(name.c_str());
  ASSERT_GE(out, 0);
  EXPECT_EQ(fs_.write(out, bytes, sizeof bytes), static_cast<int32_t>(sizeof bytes));
  EXPECT_EQ(fs_.close(out), 0);

  const int32_t in = fs_.openForReading(name.c_str());
  ASSERT_GE(in, 0);
  uint8_t back[64];
  ASSERT_EQ(fs_.read(in, back, sizeof back), static_cast<int32_t>(sizeof bytes));
  EXPECT_EQ(std::memcmp(back, bytes, sizeof bytes), 0);
  // At the end of the file a read gives 0, not an error.
  EXPECT_EQ(fs_.read(in, back, sizeof back), 0);
  EXPECT_EQ(fs_.close(in), 0);
}

TEST_F(Win32FileSystemTest, FailsAsLinuxDoes) {
  const std::string missing = path("missing");
  EXPECT_EQ(fs_.openForReading(missing.c_str()), -ENOENT);
  // The parent folder is never made, so the path fails at a folder rather than at the file, and
  // must still give ENOENT.
  const std::string nowhere = path("nowhere") + "\\file";
  EXPECT_EQ(fs_.openForReading(nowhere.c_str()), -ENOENT);

  // A directory opens, and its first read fails; it cannot be created over.
  const std::string folder = path("folder");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const int32_t handle = fs_.openForReading(folder.c_str());
  ASSERT_GE(handle, 0);
  uint8_t byte;
  EXPECT_EQ(fs_.read(handle, &byte, 1), -EISDIR);
  EXPECT_EQ(fs_.close(handle), 0);
  EXPECT_EQ(fs_.create(folder.c_str()), -EISDIR);
}

TEST_F(Win32FileSystemTest, ServesSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  std::vector<std::string> names;
  // All names are made before a thread starts, because path() appends to made_ without a lock.
  for (int t = 0; t < kThreads; ++t) names.push_back(path(("thread" + std::to_string(t)).c_str()));
  // One slot for each thread, so the counts need no lock; they are read only after the joins.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value, as the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      // Each thread writes a byte of its own, 'c' for thread 2, so data that crossed between
      // handles would be noticed on reading back.
      const uint8_t mine = static_cast<uint8_t>('a' + t);
      for (int round = 0; round < 50; ++round) {
        const int32_t out = fs_.create(names[t].c_str());
        // The tests run left to right and stop at the first failure, so a failed create is not
        // written to or closed.
        if (out < 0 || fs_.write(out, &mine, 1) != 1 || fs_.close(out) != 0) ++failures[t];
        const int32_t in = fs_.openForReading(names[t].c_str());
        uint8_t back = 0;
        if (in < 0 || fs_.read(in, &back, 1) != 1 || back != mine || fs_.close(in) != 0) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace pexolin
