// A recording's file on Windows. A new recording is made beside the old one
// under a short hidden name and renamed over it while it stays open. Windows
// refuses that rename while another program holds the old file open (a virus
// scanner, pukonbo-replay reading it): the rename is tried again for half a
// second, and then the recording is written into the old file in place. A
// new file that cannot be removed stays hidden.
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/file/recording_file.h"

namespace pukonbo {
namespace {

namespace fs = std::filesystem;

// The UTF-8 name as Windows' own (wide) one.
fs::path Native(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// In the C library's words, as every other failure of the recording.
int Errno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// Another program has the file open: its sharing rules refuse the rename.
bool InUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A new, hidden file in target's folder, ".pukonbo-" and six letters, so
// that any name the folder takes for the recording leaves room for it; open
// with FILE_SHARE_DELETE, so that it can be renamed while it is.
HANDLE MakeBeside(const std::string& target, std::string& name, DWORD flags) {
  const fs::path folder = Native(target).parent_path();
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long x = GetTickCount64() ^
                           (static_cast<unsigned long long>(GetCurrentProcessId()) << 12) ^
                           (++serial * 2654435761ULL);
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    x ^= static_cast<unsigned long long>(counter.QuadPart) << 20;
    char tail[7] = {};
    for (int i = 0; i < 6; ++i, x >>= 5) tail[i] = "0123456789abcdefghijklmnopqrstuv"[x & 31];
    const fs::path path = folder / (std::string(".pukonbo-") + tail);
    const std::u8string utf8 = path.u8string();
    name.assign(utf8.begin(), utf8.end());
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | flags, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// The attributes the recording keeps (a new file has the archive one).
constexpr DWORD kKept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Everything from's handle holds, from its start, into the empty to.
DWORD CopyAll(HANDLE from, HANDLE to) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) return GetLastError();
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, chunk, sizeof chunk, &got, nullptr)) return GetLastError();
    if (got == 0) return 0;
    for (DWORD done = 0; done < got;) {
      DWORD wrote = 0;
      if (!WriteFile(to, chunk + done, got - done, &wrote, nullptr)) return GetLastError();
      done += wrote;
    }
  }
}

}  // namespace

int RecordingFile::Check(const std::string& path) {
  path_ = path;
  target_ = path;
  way_ = Way::kReplace;
  exists_ = false;
  // It must be ours to write; opening it changes nothing.
  const HANDLE file = CreateFileW(Native(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return Errno(error);
  } else {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk =
        GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!disk || info.nNumberOfLinks > 1) {
      // A device (NUL, a console, a pipe) or a file of several names:
      // written as it is.
      way_ = Way::kInPlace;
      return 0;
    }
    exists_ = true;
    mode_ = info.dwFileAttributes & kKept;
  }
  // The folder must take the new file beside the old one; where it cannot
  // but the old file can be written, it is written in place.
  std::string probe;
  const HANDLE made = MakeBeside(target_, probe, FILE_FLAG_DELETE_ON_CLOSE);
  if (made == INVALID_HANDLE_VALUE) {
    if (!exists_) return Errno(GetLastError());
    way_ = Way::kInPlace;
    return 0;
  }
  CloseHandle(made);
  return 0;
}

int RecordingFile::Create() {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (way_ == Way::kReplace) {
    file = MakeBeside(target_, temporary_, 0);
    if (file == INVALID_HANDLE_VALUE) temporary_.clear();
    native_temporary_ = Native(temporary_).wstring();
    native_target_ = Native(target_).wstring();
    cuttable_ = true;
  } else {
    file = CreateFileW(Native(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    cuttable_ = file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK;
    if (cuttable_ && !SetEndOfFile(file)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      return Errno(error);
    }
  }
  if (file == INVALID_HANDLE_VALUE) return Errno(GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return 0;
}

int RecordingFile::Write(const char* data, std::size_t n, std::size_t& done) {
  done = 0;
  if (handle_ == -1) return EBADF;
  while (done < n) {
    DWORD wrote = 0;
    const DWORD ask = n - done > 1u << 30 ? 1u << 30 : static_cast<DWORD>(n - done);
    if (!WriteFile(Handle(handle_), data + done, ask, &wrote, nullptr))
      return Errno(GetLastError());
    if (wrote == 0) return EIO;
    done += wrote;
  }
  return 0;
}

int RecordingFile::Commit() {
  if (temporary_.empty()) return 0;
  const std::wstring& from = native_temporary_;
  const std::wstring& to = native_target_;
  DWORD error = 0;
  for (int attempt = 0; attempt <= 10; ++attempt) {
    if (attempt > 0) Sleep(50);
    error = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : GetLastError();
    if (!InUse(error)) break;
  }
  if (error == 0) {
    temporary_.clear();
    // No longer hidden: the old file's attributes, or a new file's.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes =
        exists_ ? (mode_ != 0 ? mode_ : FILE_ATTRIBUTE_NORMAL) : FILE_ATTRIBUTE_ARCHIVE;
    SetFileInformationByHandle(Handle(handle_), FileBasicInfo, &basic, sizeof basic);
    return 0;
  }
  if (InUse(error)) {
    // Still held: what was written goes into the old file in place.
    const HANDLE in_place =
        CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in_place == INVALID_HANDLE_VALUE) {
      error = GetLastError();
    } else if (!SetEndOfFile(in_place) || (error = CopyAll(Handle(handle_), in_place)) != 0) {
      if (error == 0) error = GetLastError();
      CloseHandle(in_place);
    } else {
      CloseHandle(Handle(handle_));
      handle_ = reinterpret_cast<std::intptr_t>(in_place);
      DeleteFileW(from.c_str());  // left hidden where another program holds it too
      temporary_.clear();
      return 0;
    }
  }
  return Errno(error);
}

void RecordingFile::CutTo(std::uintmax_t n) {
  if (handle_ == -1 || !cuttable_) return;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(n);
  if (SetFilePointerEx(Handle(handle_), at, nullptr, FILE_BEGIN)) SetEndOfFile(Handle(handle_));
}

int RecordingFile::Close() {
  int error = 0;
  if (handle_ != -1 && !CloseHandle(Handle(handle_))) error = Errno(GetLastError());
  handle_ = -1;
  if (!temporary_.empty()) DeleteFileW(Native(temporary_).c_str());
  temporary_.clear();
  return error;
}

}  // namespace pukonbo
