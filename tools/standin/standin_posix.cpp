// Stand-in for the Kavro CRM application ("dalvo-crm.exe"), POSIX build.
//
// It behaves like the real application as far as the setup program can see: it reads
// "kavro-crm.paths" next to its own executable, creates the CRM data folder named there
// (with missing parents) and the files "crm.db" and "device_key.ed25519" in it when they are
// missing, then keeps running until SIGTERM or SIGINT. Existing files are never overwritten.
// A missing, empty or non-UTF-8 paths file means no data folder is touched. A relative path is
// taken against the current folder. The Win32 build (standin_win32.cpp) mirrors this file.
// Self-contained on purpose: it shares no code with the setup program.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kPathsFile[] = "kavro-crm.paths";
constexpr char kDatabase[] = "crm.db";
constexpr char kDeviceKey[] = "device_key.ed25519";
constexpr char kDatabaseText[] = "Kavro CRM stand-in database\n";
constexpr char kDeviceKeyText[] = "Kavro CRM stand-in device key\n";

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

std::string encode_utf8(const std::vector<char32_t>& cps, size_t begin, size_t end) {
  std::string out;
  for (size_t i = begin; i < end; ++i) {
    const char32_t c = cps[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The folder holding this executable, with a trailing '/'; empty when unknown.
std::string own_folder() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<size_t>(n));
  const size_t slash = buf.rfind('/');
  return slash == std::string::npos ? std::string() : buf.substr(0, slash + 1);
}

// The data folder named by the paths file, trimmed; nothing when the file gives none.
std::optional<std::string> read_data_folder(const std::string& paths_file) {
  std::ifstream in(paths_file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  const auto cps = decode_utf8(bytes);
  if (!cps) return std::nullopt;
  size_t begin = 0;
  size_t end = cps->size();
  while (begin < end && is_space((*cps)[begin])) ++begin;
  while (end > begin && is_space((*cps)[end - 1])) --end;
  if (begin == end) return std::nullopt;
  return encode_utf8(*cps, begin, end);
}

// mkdir -p: tries every prefix that ends before a '/', then the whole path.
bool make_folders(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/' && path[i - 1] != '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the file with the given content unless something by that name already exists.
void create_if_missing(const std::string& path, const char* text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string content(text);
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void prepare_data() {
  const std::string folder = own_folder();
  if (folder.empty()) return;
  const auto data = read_data_folder(folder + kPathsFile);
  if (!data || !make_folders(*data)) return;
  const std::string base = data->back() == '/' ? *data : *data + '/';
  create_if_missing(base + kDatabase, kDatabaseText);
  create_if_missing(base + kDeviceKey, kDeviceKeyText);
}

}  // namespace

int main() {
  // Block the two stop signals first so that one sent during start-up is not lost.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);

  prepare_data();

  int sig = 0;
  while (sigwait(&stop, &sig) != 0) {
  }
  return 0;
}
