// The Windows share of the SDL platform (os.h), Windows 7 and later:
// per-monitor DPI awareness with whole-factor scaling and sharp icons on
// every monitor, a fixed frame with only a close box, and text where a
// Windows player sees it: a GUI program has no console of its own, so its
// output goes to the console it was started from, or, started from Explorer
// or a shortcut, into a message box. There is no display to check for.
// Compiled only for Windows.
#include "platform/sdl/os.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX  // libstdc++ may have defined it
#define NOMINMAX
#endif
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/i18n.h"
#include "platform/sdl/fit.h"

namespace pukonbo::os {
namespace {

HWND HandleOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
  return info.info.win.window;
}

// The window's own DPI (Windows 10 1607 and later), else the system's.
UINT DpiOf(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    const auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    if (get_dpi) {
      if (const UINT dpi = get_dpi(window)) return dpi;
    }
  }
  HDC dc = GetDC(window);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
  if (dc) ReleaseDC(window, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

std::wstring Wide(const std::string& text) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  }
  return wide;
}

// --- Text output -------------------------------------------------------------
// Set up before main, so that --help and the command line's faults reach the
// player too. From a console (cmd, PowerShell) the text goes into it; a
// stream the starter redirected stays where it was sent; started from
// Explorer or a shortcut, there is nowhere to print, so stdout and stderr go
// to temporary files and what the player has not seen is shown in one
// message box as the program ends.
class Output {
 public:
  Output() {
    const bool out_usable = Usable(STD_OUTPUT_HANDLE), err_usable = Usable(STD_ERROR_HANDLE);
    // Denied: the starter gave us its console already (Wine does).
    console_ = AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED;
    if (console_) {
      // Into the console window, UTF-8 (file names), its own code page
      // given back at the end.
      if (!out_usable) Redirect(stdout, STD_OUTPUT_HANDLE, Console());
      if (!err_usable) Redirect(stderr, STD_ERROR_HANDLE, Console());
      code_page_ = GetConsoleOutputCP();
      if (code_page_ != 0 && code_page_ != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(RestoreCodePage);
      }
      return;
    }
    if (!out_usable) kept_[0] = Keep(stdout, STD_OUTPUT_HANDLE);
    if (!err_usable) kept_[1] = Keep(stderr, STD_ERROR_HANDLE);
    if (kept_[0] || kept_[1]) std::atexit(ShowUnseen);
  }

  // True when a console shows what is written to stderr.
  bool console() const { return console_; }

  // What went to the kept streams since the last call, stdout's then stderr's.
  std::string Unseen(bool* any_error) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text;
    for (int i = 0; i < 2; ++i) {
      HANDLE file = kept_[i];
      if (!file) continue;
      const std::size_t before = text.size();
      char chunk[4096];
      DWORD n = 0;
      OVERLAPPED at{};
      for (;;) {
        at.Offset = static_cast<DWORD>(seen_[i]);
        at.OffsetHigh = static_cast<DWORD>(seen_[i] >> 32);
        if (!ReadFile(file, chunk, sizeof chunk, &n, &at) || n == 0) break;
        text.append(chunk, n);
        seen_[i] += n;
      }
      // A positioned read moves the shared file pointer: writes go on at the end.
      LARGE_INTEGER zero{};
      SetFilePointerEx(file, zero, nullptr, FILE_END);
      if (i == 1 && any_error) *any_error = text.size() > before;
    }
    return text;
  }

 private:
  static bool Usable(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
  }

  static HANDLE Console() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  }

  // Points a standard stream (stdout or stderr) at handle, which it takes
  // over. A GUI program's streams may have no descriptor at all: reopened on
  // NUL, the stream gets one, and the handle's takes its place.
  static bool Redirect(std::FILE* stream, DWORD which, HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || !handle) return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_TEXT);
    if (fd < 0) {
      CloseHandle(handle);
      return false;
    }
    int number = _fileno(stream);
    if (number < 0 && std::freopen("NUL", "w", stream)) number = _fileno(stream);
#ifndef _UCRT
    // Wine's msvcrt refuses to reopen a stream without a descriptor; the old
    // msvcrt's FILE lets us give it its usual one. (The UCRT's freopen
    // reopens any stream, and its FILE is closed to us.)
    if (number < 0) stream->_file = number = stream == stdout ? 1 : 2;
#endif
    if (number < 0) {
      _close(fd);
      return false;
    }
    if (fd != number) {
      const bool moved = _dup2(fd, number) == 0;
      _close(fd);
      if (!moved) return false;
    }
    std::clearerr(stream);
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(number)));
    return true;
  }

  // The stream into a temporary file that goes away with the process; the
  // file's handle to read it back, or none.
  static HANDLE Keep(std::FILE* stream, DWORD which) {
    wchar_t folder[MAX_PATH + 1], path[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"pkb", 0, path)) {
      return nullptr;
    }
    HANDLE file = CreateFileW(
        path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE writer = nullptr;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, file, self, &writer, 0, FALSE, DUPLICATE_SAME_ACCESS) ||
        !Redirect(stream, which, writer)) {
      CloseHandle(file);
      return nullptr;
    }
    return file;
  }

  static void RestoreCodePage();
  static void ShowUnseen();

  bool console_ = false;
  UINT code_page_ = 0;
  HANDLE kept_[2] = {nullptr, nullptr};  // stdout's and stderr's files, or none
  long long seen_[2] = {0, 0};           // how much of them a box has shown
};

Output output;

void Output::RestoreCodePage() { SetConsoleOutputCP(output.code_page_); }

void Output::ShowUnseen() {
  bool error = false;
  std::string text = output.Unseen(&error);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) return;
  MessageBoxW(nullptr, Wide(text).c_str(), L"Pukonbo",
              MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

// --- The window ----------------------------------------------------------------
WNDPROC sdl_procedure = nullptr;

// The exe's own icon at the sizes this DPI asks for: the title bar, the
// taskbar and Alt+Tab stay sharp at every scale and on every monitor.
void SetIcons(HWND window, UINT dpi) {
  HICON set[2] = {}, old[2] = {};
  int k = 0;
  for (const auto& [which, size] : {std::pair{ICON_BIG, 32}, std::pair{ICON_SMALL, 16}}) {
    const int pixels = MulDiv(size, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    set[k] = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                           IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
    if (set[k]) {
      old[k] = reinterpret_cast<HICON>(
          SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(set[k])));
    }
    ++k;
  }
  // The ones replaced, once each (SDL sets one picture for both), once none
  // is in use any more.
  for (int i = 0; i < 2; ++i) {
    if (old[i] && old[i] != set[0] && old[i] != set[1] && (i == 0 || old[i] != old[0])) {
      DestroyIcon(old[i]);
    }
  }
}

// Ahead of SDL's own window procedure.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_STYLECHANGING && wparam == static_cast<WPARAM>(GWL_STYLE)) {
    // A fixed frame with a close box only, whatever style SDL sets: it gives
    // the minimise box back on every switch out of fullscreen.
    reinterpret_cast<STYLESTRUCT*>(lparam)->styleNew &=
        ~static_cast<DWORD>(WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME);
  } else if (message == WM_DPICHANGED) {
    // Moved to a monitor of another DPI: icons for it (SDL sees the same
    // message and the field's factor is chosen again).
    SetIcons(window, HIWORD(wparam));
  }
  return CallWindowProcW(sdl_procedure, window, message, wparam, lparam);
}

}  // namespace

bool PrepareVideo(std::string&) {
  // Aware of each monitor's DPI, the window keeps its pixels on a dense
  // screen instead of being stretched, blurred, by the system; ScaleFactor
  // enlarges the field by a whole factor instead. SDL falls back to what
  // older Windows offers.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  return true;
}

std::string NoDisplayReason(const char* sdl_error) { return sdl_error; }

void DressFrame(SDL_Window* window) {
  HWND handle = HandleOf(window);
  if (!handle) return;
  // Every style change passes Procedure first; SDL gives every window a
  // minimise box, which this change takes away. (All SDL's windows share
  // one procedure.)
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(handle, GWLP_WNDPROC)) != Procedure) {
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure)));
    if (!sdl_procedure) sdl_procedure = previous;
  }
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  SetWindowLongPtrW(handle, GWL_STYLE, style & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  SetWindowPos(handle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // In place of the 32 x 32 picture SDL set.
  SetIcons(handle, DpiOf(handle));
}

// SDL 2 cannot make one window the owner of another on Windows. Owned, the
// box stays above the game's window, fullscreen or not, and has no taskbar
// button of its own.
void OwnBox(SDL_Window* box, SDL_Window* owner) {
  HWND box_handle = HandleOf(box), owner_handle = HandleOf(owner);
  if (!box_handle || !owner_handle) return;
  SetWindowLongPtrW(box_handle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_handle));
  const LONG_PTR ex_style = GetWindowLongPtrW(box_handle, GWL_EXSTYLE);
  SetWindowLongPtrW(box_handle, GWL_EXSTYLE, ex_style & ~WS_EX_APPWINDOW);
}

// A window on Windows never loses its display, and the console's Ctrl+C
// already reaches SDL as a quit.
void WatchSession(SDL_Window*, void (*)()) {}
void StopWatching() {}

int ScaleFactor(SDL_Window* window) {
  HWND handle = HandleOf(window);
  if (!handle) return 1;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor)) return 1;
  // The window and its frame must still fit the work area.
  return DesktopFactor(static_cast<float>(DpiOf(handle)),
                       monitor.rcWork.right - monitor.rcWork.left,
                       monitor.rcWork.bottom - monitor.rcWork.top);
}

// Input for the window's thread wakes the wait; the last fraction of a
// millisecond, which the wait cannot count, is slept off.
void WaitForInput(SDL_Window*, long long ns) {
  const DWORD ms = static_cast<DWORD>(ns / 1000000);
  if (ms > 0) {
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return;
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

void ReportFatal(const std::string& line) {
  // Started from Explorer, what came before is shown in the same box.
  const std::string before = output.Unseen(nullptr);
  std::fprintf(stderr, "pukonbo: %s\n", line.c_str());
  std::fflush(stderr);
  if (output.console()) return;
  output.Unseen(nullptr);
  MessageBoxW(nullptr, Wide(before + Tr("Pukonbo cannot start: %s", {line})).c_str(), L"Pukonbo",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace pukonbo::os
