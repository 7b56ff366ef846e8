// The window backend on Windows: the frame shown in a window of its own by StretchDIBits,
// scaled by a whole factor (zoomed with Ctrl and Plus or Minus, full screen with F11 or Alt and
// Return), and the window's key, character and mouse messages turned into the keyboard's bytes
// at this edge.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/os.h"
#include "platform/screen.h"
#include "platform/win32/win32_keys.h"
#include "platform/window.h"

namespace sl {

static_assert(vk::kBack == VK_BACK && vk::kTab == VK_TAB && vk::kReturn == VK_RETURN &&
              vk::kEscape == VK_ESCAPE && vk::kPrior == VK_PRIOR && vk::kNext == VK_NEXT &&
              vk::kEnd == VK_END && vk::kHome == VK_HOME && vk::kLeft == VK_LEFT &&
              vk::kUp == VK_UP && vk::kRight == VK_RIGHT && vk::kDown == VK_DOWN &&
              vk::kInsert == VK_INSERT && vk::kDelete == VK_DELETE && vk::kA == 'A' &&
              vk::kZ == 'Z' && vk::kF1 == VK_F1 && vk::kF4 == VK_F4 && vk::kF10 == VK_F10 &&
              vk::kF11 == VK_F11 && vk::kAdd == VK_ADD && vk::kSubtract == VK_SUBTRACT &&
              vk::kOemPlus == VK_OEM_PLUS && vk::kOemMinus == VK_OEM_MINUS);

namespace {

constexpr int kSignalPollMs = 100;  // how often a wait for a key looks for a signal to end
constexpr UINT kBaseDpi = 96;       // the dots per inch at which Windows scales nothing
constexpr WORD kIconResource = 1;   // the program's icon group in its resources
constexpr DWORD kMomentMs = 120;    // how long a flash stands on the screen
constexpr wchar_t kClassName[] = L"spielleiter";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

HWND window = nullptr;
long besideProcess = 0;  // the process whose window this one opens beside (BackendOpenBeside)

// A key byte to come; the scan code of a click with its pixel of the picture.
struct PendingKey {
  std::uint8_t key = 0;
  bool click = false;
  PicturePoint at;
};
std::deque<PendingKey> pending;
PicturePoint lastClick;
Utf16Reader characters;
bool closeAsked = false;
bool sessionEnding = false;

bool fullScreen = false;
int fullScreenScale = 0;          // the factor in full screen; 0: the largest that fits
int windowScale = kDefaultScale;  // the window's factor when full screen was entered
int keptScale = 0;                // the factor last written to the settings file
WINDOWPLACEMENT windowedPlace{};  // where the window stood before full screen
int wheelRows = 0;                // what the wheel turned short of a whole notch
int wheelColumns = 0;

// The frame as a device-independent bitmap: one byte per pixel, rows from the top, the
// palette's 16 colours.
struct FrameBitmap {
  BITMAPINFOHEADER header;
  RGBQUAD colours[16];
};

FrameBitmap MakeFrameBitmap() {
  FrameBitmap bitmap{};
  bitmap.header.biSize = sizeof(BITMAPINFOHEADER);
  bitmap.header.biWidth = kScreenWidth;
  bitmap.header.biHeight = -kScreenHeight;  // negative: the first row is the top one
  bitmap.header.biPlanes = 1;
  bitmap.header.biBitCount = 8;
  bitmap.header.biCompression = BI_RGB;
  bitmap.header.biClrUsed = 16;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint32_t rgb = kPalette[i];
    bitmap.colours[i] = RGBQUAD{static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                                static_cast<BYTE>((rgb >> 16) & 0xFF), 0};
  }
  return bitmap;
}

const FrameBitmap kFrameBitmap = MakeFrameBitmap();

// Where the frame stands in the client area: in a window the largest whole factor that fits
// (at least 1), in full screen the one chosen there; centred, with black bars around it.
Placement CurrentPlacement(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int scale = fullScreen && fullScreenScale != 0 ? fullScreenScale : kLargestScale;
  return PlacePicture(client.right, client.bottom, scale);
}

// The factor of the window as it is: the largest whole one its client area takes.
int WindowFactor(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return FittingScale(client.right, client.bottom);
}

void Keep(int scale) {
  if (scale == keptScale) return;
  if (KeepScale(scale)) keptScale = scale;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client{};
  GetClientRect(hwnd, &client);
  const Placement p = CurrentPlacement(hwnd);
  const int right = p.left + kScreenWidth * p.scale;
  const int bottom = p.top + kScreenHeight * p.scale;
  // Nearest neighbour: every pixel of the frame becomes a square of scale × scale.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, p.left, p.top, kScreenWidth * p.scale, kScreenHeight * p.scale, 0, 0,
                kScreenWidth, kScreenHeight, ScreenFrame().data(),
                reinterpret_cast<const BITMAPINFO*>(&kFrameBitmap), DIB_RGB_COLORS, SRCCOPY);
  const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT bars[] = {{0, 0, client.right, p.top},
                       {0, bottom, client.right, client.bottom},
                       {0, p.top, p.left, bottom},
                       {right, p.top, client.right, bottom}};
  for (const RECT& bar : bars) {
    if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc, &bar, black);
  }
  EndPaint(hwnd, &paint);
}

void Push(const std::string& bytes) {
  for (const char c : bytes) pending.push_back({static_cast<std::uint8_t>(c), false, {}});
}

// A click at a pixel of the client area, as the pixel of the picture under it; none on the
// black around the picture.
void PushClick(HWND hwnd, LPARAM lParam, std::uint8_t scan) {
  // The low and the high word of the message are the client area's signed coordinates.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  const std::optional<PicturePoint> at = PictureAt(CurrentPlacement(hwnd), x, y);
  if (!at) return;
  pending.push_back({0, false, {}});
  pending.push_back({scan, true, *at});
}

// The wheel turned by delta (a notch is WHEEL_DELTA): a row a notch, or a column; what falls
// short of a notch is kept for the next turn.
void PushWheel(int& rest, int delta, std::uint8_t less, std::uint8_t more) {
  rest += delta;
  while (rest >= WHEEL_DELTA) {
    Push(ExtendedKeyBytes(more));
    rest -= WHEEL_DELTA;
  }
  while (rest <= -WHEEL_DELTA) {
    Push(ExtendedKeyBytes(less));
    rest += WHEEL_DELTA;
  }
}

bool Held(int key) {
  return (GetKeyState(key) & 0x8000) != 0;
}

KeyModifiers HeldModifiers() {
  return {Held(VK_CONTROL), Held(VK_MENU), Held(VK_LWIN) || Held(VK_RWIN)};
}

// The functions of newer Windows versions, looked up when there: the program still starts on
// the older ones (and under Wine), only without what they add.
template <typename Function>
Function Lookup(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (handle == nullptr) handle = LoadLibraryW(module);
  if (handle == nullptr) return nullptr;
  // Through the generic function pointer type, which converts to any other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

// Each monitor's own dots per inch, so that Windows draws nothing of the window blurred and
// the whole factors stay whole: from Windows 10 1703, else 8.1, else the system's for all.
// The program's manifest asks for the same before it starts; where Windows honoured that, these
// calls are refused and change nothing, and a system that ignores the entry gets it here.
void BecomeDpiAware() {
  using ContextAware = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (const auto set = Lookup<ContextAware>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the contexts are small numbers by definition
    if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE) return;
  }
  using MonitorAware = HRESULT(WINAPI*)(int);
  if (const auto set = Lookup<MonitorAware>(L"shcore.dll", "SetProcessDpiAwareness")) {
    if (set(2) == S_OK) return;  // PROCESS_PER_MONITOR_DPI_AWARE
  }
  SetProcessDPIAware();
}

UINT DpiOf(HWND hwnd) {
  using ForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = Lookup<ForWindow>(L"user32.dll", "GetDpiForWindow");
  if (forWindow != nullptr) {
    if (const UINT dpi = forWindow(hwnd); dpi != 0) return dpi;
  }
  HDC dc = GetDC(hwnd);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(hwnd, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

// The size of the whole window around a client area of the given size.
SIZE WindowSizeFor(int clientWidth, int clientHeight) {
  RECT r{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  return {r.right - r.left, r.bottom - r.top};
}

RECT WorkArea(HWND hwnd) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

// Whether the window at a factor fits the monitor's work area.
bool FitsWorkArea(HWND hwnd, int scale) {
  const RECT area = WorkArea(hwnd);
  const SIZE size = WindowSizeFor(kScreenWidth * scale, kScreenHeight * scale);
  return size.cx <= area.right - area.left && size.cy <= area.bottom - area.top;
}

// The client area made the frame at a factor; centred on the work area when asked, else where
// the window stands, moved as far as it must to stay on the work area.
enum class Centre { No, Yes };
void SizeWindow(HWND hwnd, int scale, Centre centre) {
  const RECT area = WorkArea(hwnd);
  const SIZE size = WindowSizeFor(kScreenWidth * scale, kScreenHeight * scale);
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  LONG x = area.left + std::max(0L, (area.right - area.left - size.cx) / 2);
  LONG y = area.top + std::max(0L, (area.bottom - area.top - size.cy) / 2);
  if (centre == Centre::No) {
    x = std::max(area.left, std::min(outer.left, area.right - size.cx));
    y = std::max(area.top, std::min(outer.top, area.bottom - size.cy));
  }
  SetWindowPos(hwnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame of a window may differ from what AdjustWindowRectEx says (other dots per inch
  // than the system's, Wine's own frames): the client area is measured and the size mended.
  RECT client{};
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &outer);
  const int dx = kScreenWidth * scale - client.right;
  const int dy = kScreenHeight * scale - client.bottom;
  if (dx != 0 || dy != 0) {
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
}

// The window at the factor the game master left it at last time, else at the default one (2 at
// 96 dots per inch, more on a denser screen); less when it would not fit the monitor; centred
// on the monitor's work area.
void PlaceWindow(HWND hwnd) {
  const int dpi = static_cast<int>(DpiOf(hwnd));
  const int byDpi = std::max(
      1, (kDefaultScale * dpi + static_cast<int>(kBaseDpi) / 2) / static_cast<int>(kBaseDpi));
  keptScale = KeptScale().value_or(byDpi);
  int scale = keptScale;
  while (scale > 1 && !FitsWorkArea(hwnd, scale)) --scale;
  SizeWindow(hwnd, scale, Centre::Yes);
}

// The visible window of this program's class that the process shows; none when it has none
// (a runner or the tool holds the folder, or its window is in the task bar).
HWND WindowOfProcess(long process) {
  struct Search {
    DWORD process = 0;
    HWND found = nullptr;
  } search{static_cast<DWORD>(process), nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the search travels as the call's value
        auto* s = reinterpret_cast<Search*>(lParam);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        wchar_t name[std::size(kClassName) + 1] = {};
        if (owner != s->process || IsWindowVisible(hwnd) == FALSE || IsIconic(hwnd) != FALSE ||
            GetClassNameW(hwnd, name, static_cast<int>(std::size(name))) == 0 ||
            std::wstring_view(name) != kClassName) {
          return TRUE;
        }
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The window of a second workbench, down and right of the first one's by its title bar's
// height, on that window's monitor; where it was placed when there is no such window.
void PlaceBeside(HWND hwnd, long process) {
  const HWND other = process > 0 ? WindowOfProcess(process) : nullptr;
  if (other == nullptr) return;
  RECT outer{};
  RECT mine{};
  POINT clientTop{0, 0};
  if (GetWindowRect(other, &outer) == FALSE || GetWindowRect(hwnd, &mine) == FALSE ||
      ClientToScreen(other, &clientTop) == FALSE) {
    return;
  }
  const RECT area = WorkArea(other);
  const DesktopRect at =
      BesideWindow({outer.left, outer.top, outer.right, outer.bottom}, mine.right - mine.left,
                   mine.bottom - mine.top, {area.left, area.top, area.right, area.bottom},
                   std::max(1, static_cast<int>(clientTop.y - outer.top)));
  SetWindowPos(hwnd, nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Zoom(HWND hwnd, int step) {
  if (fullScreen) {
    // Within the screen: from the factor shown, between 1 and the largest that fits.
    RECT client{};
    GetClientRect(hwnd, &client);
    fullScreenScale = std::clamp(CurrentPlacement(hwnd).scale + step, 1,
                                 FittingScale(client.right, client.bottom));
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  const int scale = WindowFactor(hwnd) + step;
  if (scale < 1 || scale > kLargestScale || !FitsWorkArea(hwnd, scale)) return;
  SizeWindow(hwnd, scale, Centre::No);
  Keep(scale);
}

// Full screen: the window without its frame over the whole monitor; back, as it stood.
void ToggleFullScreen(HWND hwnd) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  if (!fullScreen) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    windowedPlace.length = sizeof windowedPlace;
    if (GetWindowPlacement(hwnd, &windowedPlace) == FALSE ||
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor) == FALSE) {
      return;
    }
    windowScale = WindowFactor(hwnd);
    fullScreen = true;
    fullScreenScale = 0;
    SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(kStyle));
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  } else {
    fullScreen = false;
    SetWindowLongPtrW(hwnd, GWL_STYLE, style | static_cast<LONG_PTR>(kStyle));
    SetWindowPlacement(hwnd, &windowedPlace);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The keys the window handles itself, by their key message; they bring no character message.
WindowKey WindowKeyOfMessage(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return WindowKey::None;
  return WindowKeyOfVirtualKey(static_cast<unsigned>(message.wParam), HeldModifiers());
}

void HandleWindowKey(HWND hwnd, WindowKey key, LPARAM lParam) {
  switch (key) {
    case WindowKey::ZoomIn:
      Zoom(hwnd, 1);
      break;
    case WindowKey::ZoomOut:
      Zoom(hwnd, -1);
      break;
    case WindowKey::FullScreen:
      // Held down, the key repeats: full screen goes on or off once.
      if ((lParam & (1L << 30)) == 0) ToggleFullScreen(hwnd);
      break;
    case WindowKey::None:
      break;
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (const WindowKey key =
              WindowKeyOfVirtualKey(static_cast<unsigned>(wParam), HeldModifiers());
          key != WindowKey::None) {
        HandleWindowKey(hwnd, key, lParam);
        return 0;
      }
      const Extended extended = (lParam & (1L << 24)) != 0 ? Extended::Yes : Extended::No;
      const std::string bytes =
          BytesOfVirtualKey(static_cast<unsigned>(wParam), extended, HeldModifiers());
      Push(bytes);
      // F10 and Alt with a key come as system keys: taken, they start no menu; the others
      // (Alt+F4 closes) go to the system.
      if (message == WM_KEYDOWN || !bytes.empty()) return 0;
      break;
    }
    case WM_CHAR:
      // Umlauts and ß typed on a German keyboard arrive here, in UTF-16.
      Push(BytesOfCharUnit(characters, static_cast<char16_t>(wParam)));
      return 0;
    case WM_SYSCHAR:
      return 0;  // Alt with a letter: no bell for a missing menu
    case WM_LBUTTONDOWN:
      PushClick(hwnd, lParam, kScanClick);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click comes as this instead of a press of its own.
      PushClick(hwnd, lParam, kScanDoubleClick);
      return 0;
    case WM_MOUSEWHEEL:
      // Turned away from the hand (up), the delta is positive; with Shift the wheel goes by
      // columns.
      if ((GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0) {
        PushWheel(wheelColumns, -GET_WHEEL_DELTA_WPARAM(wParam), kScanWheelLeft, kScanWheelRight);
      } else {
        PushWheel(wheelRows, -GET_WHEEL_DELTA_WPARAM(wParam), kScanWheelUp, kScanWheelDown);
      }
      return 0;
    case WM_MOUSEHWHEEL:
      PushWheel(wheelColumns, GET_WHEEL_DELTA_WPARAM(wParam), kScanWheelLeft, kScanWheelRight);
      return 0;
    case WM_SYSCOMMAND:
      // The window has no menu: Alt or F10 alone must not wait for one, eating the next key.
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_QUERYENDSESSION:
      // The system ends the session (log off, shut down): like a signal to end, the program
      // cannot ask; it keeps what is unsaved in recovery copies and ends. Once the answer is
      // given the system may end the process at any moment, so it holds the session's end
      // until the program has ended by itself.
      sessionEnding = true;
      ShutdownBlockReasonCreate(hwnd, L"Ungesichertes wird in Rettung/ gesichert");
      return FALSE;
    case WM_CLOSE:
      // The close button is one request, which may be answered "no": the window stays.
      closeAsked = true;
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the painting covers every pixel
    case WM_GETMINMAXINFO: {
      // Never smaller than the frame at factor 1.
      const SIZE least = WindowSizeFor(kScreenWidth, kScreenHeight);
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the message carries its record so
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {least.cx, least.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of other dots per inch: the system's suggested size keeps the factor
      // as the game master sees it.
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the message carries its rectangle so
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A process without a visible window station (a service) has no screen anyone sees.
bool HasVisibleDesktop() {
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                &needed) == FALSE) {
    return true;  // not known: the window is tried
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

std::wstring WideOf(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

}  // namespace

bool BackendOpenScreen(std::string& why) {
  os::ReachStartingConsole();
  if (!HasVisibleDesktop()) {
    why = "keine Anzeige gefunden; das Programm läuft ohne sichtbaren Desktop";
    return false;
  }
  BecomeDpiAware();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // A new size centres the frame anew; two clicks in quick succession are a double click.
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The program's icon from its resources (packaging/windows/program.rc.in), in the title bar
  // and the taskbar at the sizes of the system; without it Windows shows its generic one.
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) {
    why = "keine Anzeige gefunden; Windows nimmt die Fensterklasse nicht an, Systemfehler " +
          std::to_string(GetLastError());
    return false;
  }
  window = CreateWindowExW(0, kClassName, L"spielleiter", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           kScreenWidth * kDefaultScale, kScreenHeight * kDefaultScale, nullptr,
                           nullptr, instance, nullptr);
  if (window == nullptr) {
    // Wine without an X display, or a desktop that takes no windows.
    why = "keine Anzeige gefunden; es lässt sich kein Fenster öffnen, Systemfehler " +
          std::to_string(GetLastError());
    UnregisterClassW(kClassName, instance);
    return false;
  }
  PlaceWindow(window);
  PlaceBeside(window, besideProcess);
  // As the starter asks (a link set to start maximised), else normal.
  ShowWindow(window, SW_SHOWDEFAULT);
  SetForegroundWindow(window);
  return true;
}

void BackendOpenBeside(long process) {
  besideProcess = process;
}

void BackendCloseScreen() {
  // The window's factor, as the game master left it (resized by hand too), for the next start;
  // a window in the task bar has no size to tell of.
  if (window != nullptr && fullScreen) Keep(windowScale);
  if (window != nullptr && !fullScreen && IsIconic(window) == FALSE) Keep(WindowFactor(window));
  if (window != nullptr) DestroyWindow(window);
  window = nullptr;
  UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
  pending.clear();
  characters = {};
  closeAsked = false;
  sessionEnding = false;
  fullScreen = false;
  wheelRows = wheelColumns = 0;
}

std::uint8_t BackendReadKey() {
  bool shown = false;
  while (pending.empty()) {
    if (!shown) {
      // The frame as it is now; later paintings (uncovered, resized) show the same frame.
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
      shown = true;
    }
    if (PendingEndSignal() != 0) throw EndSignal{PendingEndSignal()};
    // Messages sent by others (the session's end) are handled inside PeekMessageW itself.
    MSG message{};
    const bool got = PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
    if (got) {
      // Key messages bring their character messages with them (WM_CHAR after WM_KEYDOWN), but
      // for the keys of the window: Ctrl and Minus types nothing.
      if (WindowKeyOfMessage(message) == WindowKey::None) TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (sessionEnding) throw EndSignal{SIGTERM};
    if (closeAsked) {
      closeAsked = false;
      throw CloseRequest{};
    }
    if (!got) {
      MsgWaitForMultipleObjectsEx(0, nullptr, kSignalPollMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }
  const PendingKey key = pending.front();
  pending.pop_front();
  if (key.click) lastClick = key.at;
  return key.key;
}

PicturePoint BackendLastClick() {
  return lastClick;
}

void BackendShowForAMoment() {
  if (window == nullptr) return;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  Sleep(kMomentMs);
}

void BackendSetTitle(std::string_view utf8) {
  if (window != nullptr) SetWindowTextW(window, WideOf(utf8).c_str());
}

void BackendTextDrawn(int /*x*/, int /*y*/, int /*colour*/, std::string_view /*cp437*/) {}

void BackendScreenCleared() {}

bool BackendHearsTexts() {
  return false;
}

}  // namespace sl
