// Stand-in for the Kavro CRM application ("dalvo-crm.exe"), Win32 GUI build.
//
// It behaves like the real application as far as the setup program can see: it reads
// "kavro-crm.paths" next to its own executable, creates the CRM data folder named there
// (with missing parents) and the files "crm.db" and "device_key.ed25519" in it when they are
// missing, then shows a small window until it is closed (with no desktop to show it on, it
// runs until terminated). Existing files are never overwritten.
// A missing, empty or non-UTF-8 paths file means no data folder is touched. A relative path is
// taken against the current folder. The POSIX build (standin_posix.cpp) mirrors this file.
// Self-contained on purpose: it shares no code with the setup program.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kPathsFile[] = L"kavro-crm.paths";
constexpr wchar_t kDatabase[] = L"crm.db";
constexpr wchar_t kDeviceKey[] = L"device_key.ed25519";
constexpr char kDatabaseText[] = "Kavro CRM stand-in database\n";
constexpr char kDeviceKeyText[] = "Kavro CRM stand-in device key\n";
constexpr wchar_t kWindowClass[] = L"KavroCrmStandIn";
constexpr wchar_t kWindowTitle[] = L"Kavro CRM (stand-in)";

// What the window says: set once by prepare_data before the window exists.
std::wstring g_status;

// Strict UTF-8 decoding (no overlong forms, no surrogates, nothing above U+10FFFF).
std::optional<std::vector<char32_t>> decode_utf8(const std::string& bytes) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    // Continuation bytes that follow, and the smallest code point that needs them.
    const int extra = b0 < 0x80             ? 0
                      : (b0 & 0xE0) == 0xC0 ? 1
                      : (b0 & 0xF0) == 0xE0 ? 2
                      : (b0 & 0xF8) == 0xF0 ? 3
                                            : -1;
    if (extra < 0) return std::nullopt;
    constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
    const char32_t min = kMin[extra];
    char32_t cp = b0 & kLeadBits[extra];
    if (bytes.size() - i <= static_cast<size_t>(extra)) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

// Characters with the Unicode White_Space property.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::wstring encode_utf16(const std::vector<char32_t>& cps, size_t begin, size_t end) {
  std::wstring out;
  for (size_t i = begin; i < end; ++i) {
    const char32_t c = cps[i];
    if (c < 0x10000) {
      out += static_cast<wchar_t>(c);
    } else {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder holding this executable, with a trailing separator; empty when unknown.
std::wstring own_folder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  const size_t sep = buf.find_last_of(L"\\/");
  return sep == std::wstring::npos ? std::wstring() : buf.substr(0, sep + 1);
}

// The data folder named by the paths file, trimmed; nothing when the file gives none.
std::optional<std::wstring> read_data_folder(const std::wstring& paths_file) {
  const HANDLE file =
      CreateFileW(paths_file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != 0) && got > 0) {
    bytes.append(chunk, got);
  }
  CloseHandle(file);
  if (!ok) return std::nullopt;
  const auto cps = decode_utf8(bytes);
  if (!cps) return std::nullopt;
  size_t begin = 0;
  size_t end = cps->size();
  while (begin < end && is_space((*cps)[begin])) ++begin;
  while (end > begin && is_space((*cps)[end - 1])) --end;
  if (begin == end) return std::nullopt;
  return encode_utf16(*cps, begin, end);
}

// Creates the folder and its missing parents: tries every prefix that ends before a separator
// (a drive or share prefix simply fails), then the whole path; true when it is a folder now.
bool make_folders(const std::wstring& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (is_separator(path[i]) && !is_separator(path[i - 1])) {
      CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
  }
  CreateDirectoryW(path.c_str(), nullptr);
  const DWORD attrs = GetFileAttributesW(path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates the file with the given content unless something by that name already exists.
void create_if_missing(const std::wstring& path, const char* text) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(std::char_traits<char>::length(text)), &written,
            nullptr);
  CloseHandle(file);
}

void prepare_data() {
  g_status = L"Папка данных не задана.";
  const std::wstring folder = own_folder();
  if (folder.empty()) return;
  const auto data = read_data_folder(folder + kPathsFile);
  if (!data) return;
  if (!make_folders(*data)) {
    g_status = L"Не удалось создать папку данных: " + *data;
    return;
  }
  const std::wstring base = is_separator(data->back()) ? *data : *data + L'\\';
  create_if_missing(base + kDatabase, kDatabaseText);
  create_if_missing(base + kDeviceKey, kDeviceKeyText);
  g_status = L"Данные CRM: " + *data;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      InflateRect(&area, -12, -12);
      const std::wstring text =
          L"Kavro CRM запущена (заглушка для проверки установки).\n" + g_status;
      SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  prepare_data();

  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);

  // Without a desktop (a headless test run) no window can be made: the process then keeps
  // running all the same, in the message loop, until it is terminated.
  const HWND window =
      CreateWindowExW(0, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 480, 160, nullptr, nullptr, instance, nullptr);
  if (window != nullptr) {
    ShowWindow(window, show);
    UpdateWindow(window);
  }

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
