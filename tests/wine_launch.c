/* Starts a program as Windows would start it from Explorer or from a
   console, with no standard handles of its own, waits for it and returns its
   status. Built and run by tests/wine_window_test.sh under Wine.
     wine_launch explorer PROGRAM [ARGS...]   no console, no handles
     wine_launch console PROGRAM [ARGS...]    this console, no handles */
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 125;
  const BOOL explorer = wcscmp(argv[1], L"explorer") == 0;
  /* The program's part of our own command line, quoted as it came. */
  wchar_t* line = GetCommandLineW();
  for (int skip = 0; skip < 2; ++skip) {
    BOOL quoted = FALSE;
    while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
      if (*line == L'"') quoted = !quoted;
      ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
  }
  if (explorer) FreeConsole(); /* Explorer has none to attach to */
  STARTUPINFOW start = {sizeof start};
  start.dwFlags = STARTF_USESTDHANDLES; /* all three NULL */
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, explorer ? DETACHED_PROCESS : 0, NULL, NULL,
                      &start, &process))
    return 126;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  return (int)status;
}
