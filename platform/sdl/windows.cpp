// The Windows share of the SDL platform (os.h), Windows 7 and later:
// per-monitor DPI awareness with whole-factor scaling, a fixed frame with
// only a close box, and fatal errors in a message box, since a GUI program
// has no console. There is no display to check for. Compiled only for Windows.
#include "platform/sdl/os.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX  // libstdc++ may have defined it
#define NOMINMAX
#endif
#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "scene/field.h"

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
  // A fixed frame with a close box only: SDL gives every window a minimise box.
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  SetWindowLongPtrW(handle, GWL_STYLE, style & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  SetWindowPos(handle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The exe's own icon, at the sizes this screen's DPI asks for, in place of
  // the 32 x 32 picture SDL set: the taskbar and Alt+Tab stay sharp at 200 %.
  const int dpi = static_cast<int>(DpiOf(handle));
  for (const auto& [which, size] : {std::pair{ICON_BIG, 32}, std::pair{ICON_SMALL, 16}}) {
    const int pixels = MulDiv(size, dpi, USER_DEFAULT_SCREEN_DPI);
    if (HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, pixels,
                                 pixels, LR_DEFAULTCOLOR)) {
      SendMessageW(handle, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
  }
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
  // A whole factor of the standard 96 dpi (150 % stays 1, 175 % and 200 % are 2),
  // as long as the window and its frame still fit the work area.
  const int by_dpi = static_cast<int>(DpiOf(handle) / 96.0f + 0.25f);
  const int work_w = monitor.rcWork.right - monitor.rcWork.left;
  const int work_h = monitor.rcWork.bottom - monitor.rcWork.top;
  const int by_room = std::min(work_w / kClientWidth, (work_h - 64) / kClientHeight);
  return std::max(1, std::min(by_dpi, by_room));
}

void ReportFatal(const std::string& line) {
  // Seen when started from a console or under a test; the box is what a player sees.
  std::fprintf(stderr, "pukonbo: %s\n", line.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, Wide("Pukonbo cannot start: " + line).c_str(), L"Pukonbo",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace pukonbo::os
