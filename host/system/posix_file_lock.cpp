#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "host/system/file_lock.h"

namespace host {

bool FileLock::Acquire(const std::string& lock_path, const std::function<bool(int waited_ms)>& keep_waiting) {
  Release();
  reason_.clear();
  if (lock_path.empty()) {
    reason_ = "no file name";
    return false;
  }
  // Never through a link, and never waiting on a pipe someone put there.
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) {
    reason_ = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason_ = "it is not a plain file";
    ::close(fd);
    return false;
  }
  // Polled rather than blocking, so that the wait can be given up: first
  // often, as most changes take a moment, then a few times a second.
  constexpr long kFirstPollNs = 2'000'000;
  constexpr long kLongestPollNs = 50'000'000;
  long pause_ns = kFirstPollNs;
  std::int64_t waited_ns = 0;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      reason_ = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (!keep_waiting(static_cast<int>(waited_ns / 1'000'000))) {
      reason_ = "the wait for the lock was given up";
      ::close(fd);
      return false;
    }
    timespec pause{0, pause_ns};
    nanosleep(&pause, nullptr);
    waited_ns += pause_ns;
    pause_ns = std::min(pause_ns * 2, kLongestPollNs);
  }
}

void FileLock::Release() {
  if (fd_ < 0) return;
  (void)flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

std::optional<FileStamp> GetFileStamp(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  stamp.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return stamp;
}

std::string FileLockHolder(const std::string& lock_path) {
  struct stat st {};
  if (lock_path.empty() || ::stat(lock_path.c_str(), &st) != 0) return "";
  // Lines such as "3: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": the
  // holder's process id, then the device (major and minor in hexadecimal)
  // and the inode of the file locked. A waiter's line has "->" after the
  // number; none waits on this lock, which is only ever tried.
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, where;
    if (!(fields >> number >> kind >> mode >> access >> pid >> where) || kind != "FLOCK" || where != file)
      continue;
    const long holder = std::strtol(pid.c_str(), nullptr, 10);
    if (holder <= 0) return "";
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(holder) + "/comm");
    std::getline(comm, name);
    return "process " + std::to_string(holder) + (name.empty() ? "" : " (" + name + ")");
  }
  return "";
}

}  // namespace host
