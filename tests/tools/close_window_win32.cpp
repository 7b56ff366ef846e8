// Asks the workbench's window to close as its close button does: the close command of the
// window's system menu (WM_SYSCOMMAND with SC_CLOSE), which the window's default handling turns
// into WM_CLOSE. For the real-window test under Wine, whose virtual display has no window
// manager to click on.
#include <windows.h>

#include <cstdio>

int main() {
  HWND window = FindWindowW(L"spielleiter", nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "close_window: no window of the workbench\n");
    return 1;
  }
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}
