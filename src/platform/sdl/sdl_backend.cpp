// The window backend: the frame shown in an SDL window, scaled by a whole factor, and SDL's
// key and text events turned into the keyboard's bytes at this edge.
#include <SDL.h>

#include <clocale>
#include <deque>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_keys.h"

namespace sl {

namespace {

constexpr int kDefaultScale = 2;
constexpr int kSignalPollMs = 100;  // how often a wait for a key looks for a signal to end
constexpr Uint32 kMomentMs = 120;   // how long a flash stands on the screen

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
std::deque<std::uint8_t> pending;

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
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

void Push(const std::string& bytes) {
  for (const char c : bytes) pending.push_back(static_cast<std::uint8_t>(c));
}

void Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw CloseRequest{};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw CloseRequest{};
      break;
    case SDL_KEYDOWN:
      Push(BytesOfKey(event.key.keysym.sym, static_cast<SDL_Keymod>(event.key.keysym.mod)));
      break;
    case SDL_TEXTINPUT:
      // Umlauts and ß typed on a German keyboard arrive here as text.
      Push(BytesOfText(event.text.text));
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
  window = SDL_CreateWindow("spielleiter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            kScreenWidth * kDefaultScale, kScreenHeight * kDefaultScale,
                            SDL_WINDOW_RESIZABLE);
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
  // Resizing keeps the aspect and scales by whole factors, with black bars around the frame.
  SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  SDL_StartTextInput();
  return true;
}

void BackendCloseScreen() {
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
  const std::uint8_t key = pending.front();
  pending.pop_front();
  return key;
}

void BackendShowForAMoment() {
  if (renderer == nullptr) return;
  Present();
  SDL_Delay(kMomentMs);
}

void BackendSetTitle(std::string_view utf8) {
  if (window != nullptr) SDL_SetWindowTitle(window, std::string(utf8).c_str());
}

void BackendTextDrawn(int /*x*/, int /*y*/, int /*colour*/, std::string_view /*cp437*/) {}

void BackendScreenCleared() {}

}  // namespace sl
