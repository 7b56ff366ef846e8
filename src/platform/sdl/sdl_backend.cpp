// The window backend: the frame shown in an SDL window, scaled by a whole factor (zoomed with
// Ctrl and Plus or Minus, full screen with F11 or Alt and Return), and SDL's key, text and mouse
// events turned into the keyboard's bytes at this edge.
#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/window.h"

namespace sl {

namespace {

constexpr int kSignalPollMs = 100;  // how often a wait for a key looks for a signal to end
constexpr Uint32 kMomentMs = 120;   // how long a flash stands on the screen

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;

// A key byte to come; the scan code of a click with its pixel of the picture.
struct PendingKey {
  std::uint8_t key = 0;
  bool click = false;
  PicturePoint at;
};
std::deque<PendingKey> pending;
PicturePoint lastClick;

bool fullScreen = false;
int fullScreenScale = 0;          // the factor in full screen; 0: the largest that fits the screen
int windowScale = kDefaultScale;  // the window's factor when full screen was entered
int keptScale = 0;                // the factor last written to the settings file
bool afterWindowKey = false;      // the last event was a key the window handled itself

// Where the picture stands in the window's pixels now.
Placement CurrentPlacement() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  if (fullScreen) {
    return PlacePicture(width, height, fullScreenScale == 0 ? kLargestScale : fullScreenScale);
  }
  return PlacePicture(width, height, kLargestScale);
}

// The factor of the window as it is: the largest whole one its size takes.
int WindowFactor() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return FittingScale(width, height);
}

void Keep(int scale) {
  if (scale == keptScale) return;
  if (KeepScale(scale)) keptScale = scale;
}

// The largest factor at which a window fits the screen it is on, its frame around it.
int LargestWindowScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable) != 0) {
    return kLargestScale;
  }
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
    top = left = bottom = right = 0;
  }
  return std::min(kLargestScale, FittingScale(usable.w - left - right, usable.h - top - bottom));
}

// The window at a factor, moved as far as it must to stay on the screen it is on.
void SetWindowFactor(int scale) {
  const int width = kScreenWidth * scale;
  const int height = kScreenHeight * scale;
  SDL_SetWindowSize(window, width, height);
  SDL_Rect usable{};
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &usable) == 0) {
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
      top = left = bottom = right = 0;
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    const int newX = std::max(usable.x + left, std::min(x, usable.x + usable.w - width - right));
    const int newY = std::max(usable.y + top, std::min(y, usable.y + usable.h - height - bottom));
    if (newX != x || newY != y) SDL_SetWindowPosition(window, newX, newY);
  }
  Keep(scale);
}

void Zoom(int step) {
  if (fullScreen) {
    // Within the screen: from the factor shown, between 1 and the largest that fits.
    const Placement now = CurrentPlacement();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    fullScreenScale = std::clamp(now.scale + step, 1, FittingScale(width, height));
    return;
  }
  const int scale = WindowFactor() + step;
  if (scale < 1 || scale > LargestWindowScale()) return;
  SetWindowFactor(scale);
}

void ToggleFullScreen() {
  if (!fullScreen) {
    windowScale = WindowFactor();
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    fullScreen = true;
    fullScreenScale = 0;
    return;
  }
  if (SDL_SetWindowFullscreen(window, 0) != 0) return;
  fullScreen = false;
  // Back at the factor it had, whatever the system makes of the window's size on the way.
  SetWindowFactor(windowScale);
}

void Present() {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    const Frame& frame = ScreenFrame();
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch);
      for (int x = 0; x < kScreenWidth; ++x) {
        row[x] = 0xFF000000u | kPalette[frame[static_cast<std::size_t>(y * kScreenWidth + x)]];
      }
    }
    SDL_UnlockTexture(texture);
  }
  // The frame at its whole factor, centred; black around it.
  const Placement p = CurrentPlacement();
  const SDL_Rect target{p.left, p.top, kScreenWidth * p.scale, kScreenHeight * p.scale};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &target);
  SDL_RenderPresent(renderer);
}

void Push(const std::string& bytes) {
  for (const char c : bytes) pending.push_back({static_cast<std::uint8_t>(c), false, {}});
}

// A click at a point of the window (in SDL's window coordinates): as the pixel of the picture
// under it; none on the black around the picture.
void PushClick(int x, int y, std::uint8_t scan) {
  int width = 0;
  int height = 0;
  int pixelsWide = 0;
  int pixelsHigh = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetRendererOutputSize(renderer, &pixelsWide, &pixelsHigh);
  if (width <= 0 || height <= 0) return;
  const std::optional<PicturePoint> at =
      PictureAt(CurrentPlacement(), x * pixelsWide / width, y * pixelsHigh / height);
  if (!at) return;
  pending.push_back({0, false, {}});
  pending.push_back({scan, true, *at});
}

// The wheel turned: a step a row for each notch, a column with Shift or sideways; in the
// direction the system's own setting gives the wheel, as a list in any other window.
void PushWheel(const SDL_MouseWheelEvent& wheel) {
  int rows = -wheel.y;  // turned away from the hand: up
  int columns = wheel.x;
  if ((SDL_GetModState() & KMOD_SHIFT) != 0) {
    columns += rows;
    rows = 0;
  }
  for (int n = 0; n < std::abs(rows); ++n) {
    Push(ExtendedKeyBytes(rows < 0 ? kScanWheelUp : kScanWheelDown));
  }
  for (int n = 0; n < std::abs(columns); ++n) {
    Push(ExtendedKeyBytes(columns < 0 ? kScanWheelLeft : kScanWheelRight));
  }
}

// The keys the window handles itself.
bool HandleWindowKey(const SDL_KeyboardEvent& key) {
  switch (WindowKeyOf(key.keysym.sym, static_cast<SDL_Keymod>(key.keysym.mod))) {
    case WindowKey::ZoomIn:
      Zoom(1);
      return true;
    case WindowKey::ZoomOut:
      Zoom(-1);
      return true;
    case WindowKey::FullScreen:
      if (key.repeat == 0) ToggleFullScreen();
      return true;
    case WindowKey::None:
      break;
  }
  return false;
}

void Handle(const SDL_Event& event) {
  // The text a window key brings with it (Ctrl and Minus types "-") comes right after it.
  const bool textOfWindowKey = afterWindowKey;
  afterWindowKey = false;
  switch (event.type) {
    case SDL_QUIT:
      throw CloseRequest{};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw CloseRequest{};
      break;
    case SDL_KEYDOWN:
      if (HandleWindowKey(event.key)) {
        afterWindowKey = true;
        break;
      }
      Push(BytesOfKey(event.key.keysym.sym, static_cast<SDL_Keymod>(event.key.keysym.mod)));
      break;
    case SDL_MOUSEBUTTONDOWN:
      // The second click of a double click is the double click; a third is a click again.
      if (event.button.button == SDL_BUTTON_LEFT) {
        PushClick(event.button.x, event.button.y,
                  event.button.clicks % 2 == 0 ? kScanDoubleClick : kScanClick);
      }
      break;
    case SDL_MOUSEWHEEL:
      PushWheel(event.wheel);
      break;
    case SDL_TEXTINPUT:
      // Umlauts and ß typed on a German keyboard arrive here as text.
      if (!textOfWindowKey) Push(BytesOfText(event.text.text));
      break;
    default:
      break;
  }
}

// SDL falls back to drivers that show nothing when no display is there; the workbench then
// would wait for keys nobody can type. Those count as no screen unless asked for by name.
bool ShowsNothing(const char* driver) {
  const std::string_view name = driver != nullptr ? driver : "";
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked == nullptr || name != asked;
}

}  // namespace

bool BackendOpenScreen(std::string& why) {
  // The window title is UTF-8 (the game folder's name, "–"): the window system takes it so
  // only when the characters are read as UTF-8, whatever locale the program was started in.
  const char* ctype = std::setlocale(LC_CTYPE, "");
  if (ctype == nullptr || std::string_view(ctype).find("UTF-8") == std::string_view::npos) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  // The program catches the signals that end it itself: it keeps unsaved work first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The close button is one request, which may be answered "no": no second one on its heels.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
    why = "keine Anzeige gefunden; DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt";
    SDL_Quit();
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The factor the game master left the window at last time, as far as the screen takes it.
  keptScale = KeptScale().value_or(kDefaultScale);
  int scale = keptScale;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::min(scale, FittingScale(usable.w, usable.h));
  }
  window = SDL_CreateWindow("spielleiter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window != nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer != nullptr) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
  }
  if (texture == nullptr) {
    why = SDL_GetError();
    BackendCloseScreen();
    return false;
  }
  // Resizing keeps the aspect and scales by whole factors, with black bars around the frame
  // (Present places it).
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  SDL_StartTextInput();
  return true;
}

void BackendCloseScreen() {
  // The window's factor, as the game master left it (resized by hand too), for the next start.
  if (texture != nullptr) Keep(fullScreen ? windowScale : WindowFactor());
  fullScreen = false;
  pending.clear();
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  SDL_Quit();
}

std::uint8_t BackendReadKey() {
  bool shown = false;
  while (pending.empty()) {
    if (!shown) Present();
    shown = true;
    if (PendingEndSignal() != 0) throw EndSignal{PendingEndSignal()};
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kSignalPollMs) == 0) continue;
    // The window may have been uncovered or resized: show the frame again after any event.
    shown = false;
    Handle(event);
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
  if (renderer == nullptr) return;
  Present();
  SDL_Delay(kMomentMs);
}

// The window manager places a new window where it sees fit, out of the way of the others.
void BackendOpenBeside(long /*process*/) {}

void BackendSetTitle(std::string_view utf8) {
  if (window != nullptr) SDL_SetWindowTitle(window, std::string(utf8).c_str());
}

void BackendTextDrawn(int /*x*/, int /*y*/, int /*colour*/, std::string_view /*cp437*/) {}

void BackendScreenCleared() {}

bool BackendHearsTexts() {
  return false;
}

}  // namespace sl
