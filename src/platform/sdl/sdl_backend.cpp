// The window backend: the frame shown in an SDL window, scaled by a whole factor, and SDL's
// key and text events turned into the keyboard's bytes at this edge.
#include <SDL.h>

#include <array>
#include <deque>

#include "platform/backend.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace sl {

namespace {

constexpr int kDefaultScale = 2;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
std::deque<std::uint8_t> pending;

// Keys that carry no text: a byte of their own, or 0 and a scan code (extended keys).
struct KeyBytes {
  SDL_Keycode key;
  std::uint8_t byte;  // 0: extended, the scan code follows
  std::uint8_t scan;
};

constexpr std::array<KeyBytes, 25> kKeyTable = {{
    {SDLK_RETURN, 13, 0},   {SDLK_KP_ENTER, 13, 0}, {SDLK_ESCAPE, 27, 0}, {SDLK_BACKSPACE, 8, 0},
    {SDLK_TAB, 9, 0},       {SDLK_UP, 0, 72},       {SDLK_DOWN, 0, 80},   {SDLK_LEFT, 0, 75},
    {SDLK_RIGHT, 0, 77},    {SDLK_HOME, 0, 71},     {SDLK_END, 0, 79},    {SDLK_PAGEUP, 0, 73},
    {SDLK_PAGEDOWN, 0, 81}, {SDLK_INSERT, 0, 82},   {SDLK_DELETE, 0, 83}, {SDLK_F1, 0, 59},
    {SDLK_F2, 0, 60},       {SDLK_F3, 0, 61},       {SDLK_F4, 0, 62},     {SDLK_F5, 0, 63},
    {SDLK_F6, 0, 64},       {SDLK_F7, 0, 65},       {SDLK_F8, 0, 66},     {SDLK_F9, 0, 67},
    {SDLK_F10, 0, 68},
}};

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

void KeyDown(const SDL_KeyboardEvent& event) {
  for (const KeyBytes& entry : kKeyTable) {
    if (entry.key == event.keysym.sym) {
      pending.push_back(entry.byte);
      if (entry.byte == 0) pending.push_back(entry.scan);
      return;
    }
  }
}

// Typed text, umlauts and ß included, arrives as UTF-8; each character the code page has
// becomes its byte, others are dropped.
void TextInput(const char* utf8) {
  const std::string_view text(utf8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = DecodeUtf8(text, pos);
    if (!c) return;
    const auto byte = Cp437FromUnicode(*c);
    if (byte && *byte >= 32) pending.push_back(*byte);
  }
}

void Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{};
    case SDL_KEYDOWN:
      KeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      TextInput(event.text.text);
      break;
    default:
      break;
  }
}

}  // namespace

bool BackendOpenScreen(std::string& why) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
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
  while (pending.empty()) {
    Present();
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) throw ProgramEnd{};
    Handle(event);
  }
  const std::uint8_t key = pending.front();
  pending.pop_front();
  return key;
}

void BackendTextDrawn(int /*x*/, int /*y*/, int /*colour*/, std::string_view /*cp437*/) {}

void BackendScreenCleared() {}

}  // namespace sl
