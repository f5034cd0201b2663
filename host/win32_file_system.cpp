// The host's file system on Windows: CreateFileW (names in UTF-8, long ones
// through \\?\: host/win32_paths.h), ReadFile, WriteFile and
// CloseHandle, never the C runtime's opens (which are text mode by default
// and would turn CR LF into LF). Failures come back as the errno values the
// Linux host gives for the same fault (host/win32_errors.h), so that both
// hosts stop with the same documented numbers. It keeps no state of its own:
// any number of threads may use it at once.
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "host/file_system.h"
#include "host/win32_errors.h"
#include "host/win32_paths.h"

namespace pexolin {
namespace {

// A kernel handle fits in 32 bits (the interface handles are int32_t);
// HandleToLong and LongToHandle are the system's own conversions for that.
int32_t handleNumber(HANDLE handle) { return static_cast<int32_t>(HandleToLong(handle)); }
HANDLE handleOf(int32_t number) { return LongToHandle(number); }

int32_t opened(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return -errnoForWin32Error(GetLastError());
  const int32_t number = handleNumber(handle);
  if (number < 0) {  // never seen, but not to be confused with an error
    CloseHandle(handle);
    return -EMFILE;
  }
  return number;
}

bool isDirectory(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) != 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class Win32FileSystem final : public FileSystem {
 public:
  int32_t openForReading(const char* name) override {
    // Backup semantics open a directory too, as Linux's open does, so that
    // its first read fails as it fails there.
    return opened(CreateFileW(widePath(name).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  }

  int32_t create(const char* name) override {
    const std::wstring path = widePath(name);
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Windows refuses a directory as it refuses a read-only file; Linux
    // says which it was.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return -EISDIR;
      }
      SetLastError(ERROR_ACCESS_DENIED);
    }
    return opened(handle);
  }

  int32_t read(int32_t handle, uint8_t* data, uint32_t size) override {
    DWORD n = 0;
    if (ReadFile(handleOf(handle), data, size, &n, nullptr)) return static_cast<int32_t>(n);
    const DWORD error = GetLastError();
    if (isDirectory(handleOf(handle))) return -EISDIR;
    // A pipe whose writer closed has simply ended.
    if (error == ERROR_BROKEN_PIPE) return 0;
    return -errnoForWin32Error(error);
  }

  int32_t write(int32_t handle, const uint8_t* data, uint32_t size) override {
    DWORD n = 0;
    if (WriteFile(handleOf(handle), data, size, &n, nullptr)) return static_cast<int32_t>(n);
    return -errnoForWin32Error(GetLastError());
  }

  int32_t close(int32_t handle) override {
    if (CloseHandle(handleOf(handle))) return 0;
    return -errnoForWin32Error(GetLastError());
  }
};

}  // namespace

FileSystem& hostFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace pexolin
