// Real faults for the engine's tests, one form per platform:
//   HeldFile          Windows: another process holds the file open without
//                     delete sharing (os error 32). POSIX, where an open file
//                     can always be unlinked: the immutable attribute, which
//                     stops even root (os error 1).
//   UnreadableFolder  POSIX: a folder with no permissions, and the job run in
//                     a child process without root's privileges (root reads
//                     every folder). Windows: a folder whose access list
//                     denies listing; Wine keeps no access lists, so there
//                     ok() is false and the test is skipped.
// Header only, like engine_support.h, whose stand-in mode runs the holder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/engine_support.h"
#include "support/test_support.h"

#ifdef _WIN32
#include <aclapi.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace kavro::testing {

#ifdef _WIN32

// Another process (this test executable in its stand-in mode) holding the
// file open without delete sharing for the object's lifetime.
class HeldFile {
 public:
  explicit HeldFile(const std::string& file) : file_(file) {
    flag_ = flags_ / "held.running";
    write_text(flag_, "");
    set_env(kStandInVar, flag_);
    set_env(kHoldFileVar, file);
    const std::filesystem::path exe = own_executable();
    const std::u8string u = exe.u8string();
    const std::u8string dir = exe.parent_path().u8string();
    const Status st = os::start_detached(std::string(u.begin(), u.end()),
                                         std::string(dir.begin(), dir.end()));
    set_env(kStandInVar, std::nullopt);
    set_env(kHoldFileVar, std::nullopt);
    if (!st.ok()) {
      why_ = st.failure();
    } else if (!wait_for_file(flag_ + ".cwd")) {
      why_ = "the holding process never reported";
    }
  }
  ~HeldFile() {
    std::error_code ec;
    std::filesystem::remove(fs_path(flag_), ec);
    // The holder looks at the flag every 50 ms; wait until it let go.
    for (int i = 0; i < 200; ++i) {
      HANDLE h = CreateFileW(fs_path(file_).wstring().c_str(), DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
      Sleep(20);
    }
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }

 private:
  std::string file_;
  TempDir flags_;
  std::string flag_;
  std::string why_;
};

// A folder whose access list denies everyone the listing of its entries.
class UnreadableFolder {
 public:
  explicit UnreadableFolder(const std::string& folder) : folder_(folder) {
    EXPLICIT_ACCESSW deny{};
    deny.grfAccessPermissions = FILE_LIST_DIRECTORY | FILE_TRAVERSE;
    deny.grfAccessMode = DENY_ACCESS;
    deny.grfInheritance = NO_INHERITANCE;
    deny.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    deny.Trustee.ptstrName = const_cast<wchar_t*>(L"EVERYONE");
    PACL acl = nullptr;
    std::wstring w = fs_path(folder).wstring();
    if (SetEntriesInAclW(1, &deny, nullptr, &acl) == ERROR_SUCCESS) {
      SetNamedSecurityInfoW(w.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, acl, nullptr);
      LocalFree(acl);
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((w + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      FindClose(find);
      why_ = "the system ignores folder access lists (Wine)";
    }
  }
  ~UnreadableFolder() { restore(); }
  UnreadableFolder(const UnreadableFolder&) = delete;
  UnreadableFolder& operator=(const UnreadableFolder&) = delete;
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  std::string run_without_privileges(const std::function<std::string()>& job,
                                     const std::string& /*owned_root*/) {
    return job();
  }
  void restore() {
    std::wstring w = fs_path(folder_).wstring();
    SetNamedSecurityInfoW(w.data(), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, nullptr, nullptr);
  }

 private:
  std::string folder_;
  std::string why_;
};

#else

// Sets or clears the immutable attribute; errno on failure, else 0.
inline int set_immutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int flags = 0;
  int err = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
  if (!err) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    err = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 ? 0 : errno;
  }
  ::close(fd);
  return err;
}

// A file that cannot be unlinked, replaced or written while the object lives.
class HeldFile {
 public:
  explicit HeldFile(const std::string& file) : file_(file), err_(set_immutable(file, true)) {}
  ~HeldFile() {
    if (!err_) (void)set_immutable(file_, false);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool ok() const { return err_ == 0; }
  std::string why() const { return std::string("no immutable attribute here: ") + std::strerror(err_); }

 private:
  std::string file_;
  int err_;
};

// A folder with no permissions at all. Root passes every permission check,
// so as root the job runs in a child process that has given up root for the
// "nobody" user, to whom the folders above are handed over first.
class UnreadableFolder {
 public:
  explicit UnreadableFolder(const std::string& folder) : folder_(folder) {
    if (::chmod(folder_.c_str(), 0) != 0) why_ = std::strerror(errno);
  }
  ~UnreadableFolder() { restore(); }
  UnreadableFolder(const UnreadableFolder&) = delete;
  UnreadableFolder& operator=(const UnreadableFolder&) = delete;
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }

  // The job's result text, from a process without root's privileges.
  // `owned_root` is the folder handed over to that process's user.
  std::string run_without_privileges(const std::function<std::string()>& job,
                                     const std::string& owned_root) {
    if (::geteuid() != 0) return job();
    constexpr uid_t kNobody = 65534;
    hand_over(owned_root, kNobody);
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe_fds[0]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        std::_Exit(2);
      }
      const std::string out = job();
      (void)!::write(pipe_fds[1], out.data(), out.size());
      std::_Exit(0);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended with " + std::to_string(status);
    return out;
  }
  void restore() { (void)::chmod(folder_.c_str(), 0700); }

 private:
  static void hand_over(const std::string& root, uid_t user) {
    namespace fs = std::filesystem;
    std::error_code ec;
    (void)::lchown(root.c_str(), user, user);
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      (void)::lchown(it->path().c_str(), user, user);
    }
  }

  std::string folder_;
  std::string why_;
};

#endif

}  // namespace kavro::testing
