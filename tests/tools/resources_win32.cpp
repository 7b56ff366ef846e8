// Reads the resources of the Windows programs back from their files, as Windows itself reads
// them, and checks them: the version (the project's number, the German texts), the icon (the
// sizes 16, 32, 48 and 256, each the same drawing in the screen's colours, opaque) and the
// manifest (the rights of the one who starts it, the scaling per monitor, the common controls,
// UTF-8 as the code page).
//
//   resources_win32 PROGRAM.exe [PROGRAM.exe ...]
//
// Each program is known by its file name; the status is 0 when every check holds.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace {

// The name is the file name without its ".exe", as wmain cuts it, and is compared exactly; the
// description must equal the FileDescription text in the version resource. Both are views of
// string literals, so nothing here owns memory.
struct Program {
  std::wstring_view name, description;
};

constexpr std::array<Program, 3> kPrograms = {{
    {L"spielleiter", L"spielleiter – Werkbank des Spielleiters"},
    {L"spielleiter-replay", L"spielleiter-replay – die Werkbank mit Tastenskript, ohne Fenster"},
    {L"spielleiter-tool",
     L"spielleiter-tool – Auswertungen, Prüfung, Bilder und Seiten eines Spielordners"},
}};

// The empty wide literal joins with the macro's literal and makes the whole text wide, so
// SPIELLEITER_VERSION must expand to a string literal. CheckVersion compares it with three numbers
// joined by dots.
constexpr std::wstring_view kVersion = L"" SPIELLEITER_VERSION;

// Counted over all programs of one run. A failed check reports and mostly lets the others go on;
// wmain turns the sum into the exit status.
int failures = 0;

void Fail(const std::wstring& program, const std::wstring& what) {
  std::fwprintf(stderr, L"%ls: %ls\n", program.c_str(), what.c_str());
  ++failures;
}

// Characters outside ASCII become "?", so the result has one byte for each wide character and
// serves only for comparing with ASCII text.
std::string Narrow(std::wstring_view text) {
  std::string out;
  for (const wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

// The version resource as GetFileVersionInfoW gives it to Explorer's properties.
void CheckVersion(const std::wstring& path, const std::wstring& name, const Program& program) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<std::uint8_t> info(size);
  // A size of 0 leaves info empty, so it is tested before the buffer is handed on.
  if (size == 0 || GetFileVersionInfoW(path.c_str(), 0, size, info.data()) == FALSE) {
    Fail(name, L"no version resource");
    return;
  }
  void* data = nullptr;
  UINT length = 0;
  // The root block holds the fixed, binary version. VerQueryValueW returns a pointer into info, so
  // info must outlive every use of data below.
  if (VerQueryValueW(info.data(), L"\\", &data, &length) == FALSE ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    Fail(name, L"no fixed version");
    return;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
  // Each 32-bit half carries two numbers: 0x00010002 and 0x00030000 give "1.2.3". The fourth
  // number, the low word of the second half, has no place in the text and must be 0.
  const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                               std::to_wstring(HIWORD(fixed->dwFileVersionLS));
  if (fixed->dwSignature != 0xFEEF04BD) Fail(name, L"the fixed version has no signature");
  if (numbers != kVersion || LOWORD(fixed->dwFileVersionLS) != 0) {
    Fail(name, L"file version " + numbers + L", not " + std::wstring(kVersion));
  }
  if (fixed->dwProductVersionMS != fixed->dwFileVersionMS ||
      fixed->dwProductVersionLS != fixed->dwFileVersionLS) {
    Fail(name, L"the product version is not the file version");
  }
  if (fixed->dwFileType != VFT_APP) Fail(name, L"not a program in its version");

  // The value is an array of pairs of 16-bit words, language then code page, and the length counts
  // bytes: one pair needs 4. Only the first pair is looked at.
  if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &data, &length) == FALSE ||
      length < 4 || static_cast<const WORD*>(data)[0] != 0x0407 ||
      static_cast<const WORD*>(data)[1] != 1200) {
    Fail(name, L"the version's language is not German in UTF-16 (0407, 1200)");
  }
  const std::array<std::pair<std::wstring_view, std::wstring>, 7> texts = {{
      {L"ProductName", L"spielleiter"},
      {L"FileDescription", std::wstring(program.description)},
      {L"FileVersion", std::wstring(kVersion)},
      {L"ProductVersion", std::wstring(kVersion)},
      {L"InternalName", std::wstring(program.name)},
      {L"OriginalFilename", std::wstring(program.name) + L".exe"},
      {L"LegalCopyright", L"© die Entwickler von spielleiter"},
  }};
  for (const auto& [key, expected] : texts) {
    // The name of the string block is the same language and code page in hexadecimal: 0407 and
    // 04B0, which is 1200.
    const std::wstring query = L"\\StringFileInfo\\040704B0\\" + std::wstring(key);
    if (VerQueryValueW(info.data(), query.c_str(), &data, &length) == FALSE || length == 0) {
      Fail(name, L"no " + std::wstring(key));
      continue;
    }
    const std::wstring actual(static_cast<const wchar_t*>(data));
    if (actual != expected) {
      std::wstring said(key);
      said += L" is \"" + actual;
      said += L"\", not \"" + expected;
      Fail(name, said + L"\"");
    }
  }
}

// Gives a view into the mapped module, not a copy: it is valid until wmain calls FreeLibrary, and
// nothing has to be released. A resource that is not found or cannot be loaded gives an empty
// view, which the callers test for.
std::string_view ResourceBytes(HMODULE module, LPCWSTR id, LPCWSTR type) {
  HRSRC found = FindResourceW(module, id, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return {};
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
}

// A picture of the icon as palette indices, or -1 where Windows drew no colour of the screen.
struct Picture {
  // Set even when Windows could not make the icon; empty pixels then mark the failure and the size
  // still names the picture in the message.
  int size = 0;
  std::vector<int> pixels;
  // Rows lie one after another from the top. There is no range check: the caller keeps x and y
  // within 0 to size - 1 and makes sure that pixels is filled.
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

// All four edges belong to the box, hence the + 1: left 3 and right 44 make a width of 42.
struct Box {
  int left, top, right, bottom;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// The icon's picture of one size, drawn by Windows over magenta (no colour of the screen), so
// that a see-through pixel shows.
Picture Drawn(const std::string_view bytes, int size) {
  Picture picture{size, {}};
  // The function takes a pointer to non-const bytes, hence the casts; 0x00030000 is the icon
  // format version it expects.
  HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(bytes.data())),
                                        static_cast<DWORD>(bytes.size()), TRUE, 0x00030000, size,
                                        size, LR_DEFAULTCOLOR);
  if (icon == nullptr) return picture;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = size;
  format.bmiHeader.biHeight = -size;  // top down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ before = SelectObject(dc, bitmap);
  auto* argb = static_cast<std::uint32_t*>(bits);
  std::fill(argb, argb + size * size, 0xFF00FFu);
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  // GDI may hold drawing calls back in a batch. Without the flush, the loop could read the
  // bitmap's memory before the icon is in it.
  GdiFlush();
  for (int i = 0; i < size * size; ++i) {
    // The top byte is no part of the colour and may hold something after the drawing, so it is
    // masked off before the search in the palette.
    const std::uint32_t rgb = argb[i] & 0xFFFFFFu;
    const auto colour = std::find(sl::kPalette.begin(), sl::kPalette.end(), rgb);
    picture.pixels.push_back(
        colour == sl::kPalette.end() ? -1 : static_cast<int>(colour - sl::kPalette.begin()));
  }
  // The bitmap must leave the device context before it is deleted. Its memory, which argb points
  // to, goes with it, so the pixels are read before this.
  SelectObject(dc, before);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DestroyIcon(icon);
  return picture;
}

// The smallest box around all pixels that are not palette index 0, the background. It starts
// inside out, so the first such pixel sets all four edges. A picture of background only keeps it
// that way: at size 48 the width is -1 - 48 + 1 = -48, which fails the minimum in CheckPictures.
Box DrawingIn(const Picture& p) {
  Box box{p.size, p.size, -1, -1};
  for (int y = 0; y < p.size; ++y) {
    for (int x = 0; x < p.size; ++x) {
      if (p.at(x, y) == 0) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
             std::max(box.bottom, y)};
    }
  }
  return box;
}

// The pictures of the icon group: the 48 holds the whole drawing at its own size; the 256 is
// it made larger by the greatest whole factor, centred; the 32 and the 16 are its middle.
void CheckPictures(const std::wstring& name, const std::vector<Picture>& pictures) {
  // Every picture is checked before any is compared, since the code below reads pixels by position
  // and needs them complete.
  for (const Picture& p : pictures) {
    if (p.pixels.empty()) {
      Fail(name, L"Windows draws no icon of " + std::to_wstring(p.size));
      return;
    }
    if (std::find(p.pixels.begin(), p.pixels.end(), -1) != p.pixels.end()) {
      Fail(name, L"the icon of " + std::to_wstring(p.size) +
                     L" has a pixel in no colour of the screen, or one that is see-through");
      return;
    }
  }
  // Dereferences the result without a test: CheckIcon calls CheckPictures only when each of the
  // four sizes is there exactly once.
  const auto of = [&](int size) {
    return *std::find_if(pictures.begin(), pictures.end(),
                         [size](const Picture& p) { return p.size == size; });
  };
  const Picture base = of(48);
  const Box drawing = DrawingIn(base);
  // Besides catching a missing drawing, this keeps the divisions by width and height below from
  // meeting zero, and the sample points inside the box.
  if (drawing.width() < 40 || drawing.height() < 36) {
    Fail(name, L"the icon of 48 does not hold the drawing");
    return;
  }
  // Which way up: Bergland (grey) on top, Tiefland (light green) below, Wasser on the left.
  if (base.at((drawing.left + drawing.right) / 2, drawing.top) != 7 ||
      base.at((drawing.left + drawing.right) / 2, drawing.bottom) != 10 ||
      base.at(drawing.left + 4, drawing.top + 12) != 1) {
    Fail(name, L"the icon of 48 is turned or mirrored");
  }
  for (const int size : {16, 32, 256}) {
    const Picture p = of(size);
    // A drawing of 42 by 38 in 256 gives min(6, 6) = 6, so it covers 252 by 228 and starts at
    // 2,14. In 32 both quotients are 0 and the factor is raised to 1; x0 is then (32 - 42) / 2 =
    // -5, so column 0 shows the drawing's column 5 and the edges are cut off.
    const int factor = std::max(1, std::min(size / drawing.width(), size / drawing.height()));
    const int x0 = (size - drawing.width() * factor) / 2;
    const int y0 = (size - drawing.height() * factor) / 2;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // The margin needs its own case because integer division rounds towards zero: with x0 = 2
        // and factor 6, x = 1 would give -1 / 6 = 0 and count as the drawing's first column.
        const int bx = x < x0 ? -1 : (x - x0) / factor;
        const int by = y < y0 ? -1 : (y - y0) / factor;
        const bool inside = bx >= 0 && by >= 0 && bx < drawing.width() && by < drawing.height();
        const int expected = inside ? base.at(drawing.left + bx, drawing.top + by) : 0;
        if (p.at(x, y) != expected) {
          Fail(name, L"the icon of " + std::to_wstring(size) + L" differs from the drawing at " +
                         std::to_wstring(x) + L"," + std::to_wstring(y));
          // One differing pixel is enough; the rest of this size and the sizes after it are not
          // compared.
          return;
        }
      }
    }
  }
}

// The icon group Explorer shows (the first one) and its pictures.
void CheckIcon(HMODULE module, const std::wstring& name) {
  const std::string_view group = ResourceBytes(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  if (group.size() < 6) {
    Fail(name, L"no icon");
    return;
  }
  // Reads a little-endian 16-bit number: the bytes 34 12 give 0x1234. The casts to unsigned bytes
  // keep a char of 0x80 or more from becoming negative. The caller checks the group's length
  // first.
  const auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(group[at]) |
                                 static_cast<std::uint8_t>(group[at + 1]) << 8);
  };
  const unsigned count = word(4);
  // The header has 6 bytes: a reserved word, the type (1 for icons) and the count. Each entry
  // after it has 14, so four pictures need 6 + 56 = 62 bytes.
  if (word(2) != 1 || group.size() < 6 + 14 * std::size_t{count}) {
    Fail(name, L"the icon group is damaged");
    return;
  }
  std::multiset<int> sizes;
  std::vector<Picture> pictures;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 14 * std::size_t{i};
    const int width = static_cast<std::uint8_t>(group[entry]);
    const int height = static_cast<std::uint8_t>(group[entry + 1]);
    // The width is one byte, which cannot hold 256; the format writes 0 for it.
    const int size = width == 0 ? 256 : width;
    if (height != width) Fail(name, L"an icon that is not square");
    sizes.insert(size);
    const std::string_view bytes =
        ResourceBytes(module, MAKEINTRESOURCEW(word(entry + 12)), RT_ICON);
    if (bytes.empty()) {
      Fail(name, L"the icon group names a picture that is missing");
      return;
    }
    pictures.push_back(Drawn(bytes, size));
  }
  // A multiset, so that a size occurring twice fails as well as a missing or additional one.
  if (sizes != std::multiset<int>{16, 32, 48, 256}) {
    std::wstring said;
    for (const int size : sizes) said += L" " + std::to_wstring(size);
    Fail(name, L"the icon has the sizes" + said + L", not 16 32 48 256");
    return;
  }
  CheckPictures(name, pictures);
}

// Searches the manifest's raw bytes without parsing the XML, so a setting written with other
// spacing, quotes or attribute order counts as lacking.
void CheckManifest(HMODULE module, const std::wstring& name) {
  const std::string_view manifest =
      ResourceBytes(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
  if (manifest.empty()) {
    Fail(name, L"no manifest");
    return;
  }
  // Each setting in the element Windows reads it from.
  constexpr std::array<std::string_view, 7> kSettings = {
      R"(<requestedExecutionLevel level="asInvoker")",
      "WindowsSettings\">true/pm</dpiAware>",
      "WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>",
      "WindowsSettings\">UTF-8</activeCodePage>",
      R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
      "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",
  };
  for (const std::string_view setting : kSettings) {
    if (manifest.find(setting) == std::string_view::npos) {
      // Widening byte by byte is right only because the settings are plain ASCII.
      Fail(name, L"the manifest lacks " + std::wstring(setting.begin(), setting.end()));
    }
  }
  const std::string identity = "name=\"spielleiter." + Narrow(name) + "\"";
  if (manifest.find(identity) == std::string_view::npos)
    Fail(name, L"the manifest names another program");
}

}  // namespace

// The paths as UTF-16, as the command line has them.
int wmain(int argc, wchar_t** argv) {  // NOLINT(readability-identifier-naming): Windows names it
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: resources_win32 PROGRAM.exe [PROGRAM.exe ...]\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::wstring path = argv[i];
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name.
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    // The comparison minds the case: "spielleiter.EXE" keeps its ending and is then found in no
    // entry of kPrograms.
    if (name.size() > 4 && name.ends_with(L".exe")) name.resize(name.size() - 4);
    const auto program = std::find_if(kPrograms.begin(), kPrograms.end(),
                                      [&](const Program& p) { return p.name == name; });
    if (program == kPrograms.end()) {
      Fail(name, L"no program of spielleiter");
      continue;
    }
    CheckVersion(path, name, *program);
    // Mapped as data, the program's code is not run; only its resources can be read.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
      Fail(name,
           L"cannot be opened for its resources, system error " + std::to_wstring(GetLastError()));
      continue;
    }
    CheckIcon(module, name);
    CheckManifest(module, name);
    // Ends the life of every view from ResourceBytes, so it comes after both checks.
    FreeLibrary(module);
  }
  if (failures == 0) std::fwprintf(stdout, L"resources: %d programs hold them whole\n", argc - 1);
  return failures == 0 ? 0 : 1;
}
