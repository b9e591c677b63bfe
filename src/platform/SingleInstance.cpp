#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

namespace {
long long Stamp(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

SingleInstanceLock& ProcessLock() {
    static SingleInstanceLock lock;
    return lock;
}
} // namespace

std::string DefaultInstanceLockPath() { return UserFolder() + "ZobboNights.lock"; }

SingleInstanceLock::~SingleInstanceLock() { Release(); }

bool SingleInstanceLock::Acquire(const std::string& path) {
    heldByAnother_ = false;
    if (fd_ >= 0) return true;
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) CreateFolders(path.substr(0, slash));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        heldByAnother_ = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    seenStamp_ = Stamp(fd);
    return true;
}

bool SingleInstanceLock::RaiseRequested() {
    if (fd_ < 0) return false;
    const long long stamp = Stamp(fd_);
    if (stamp == seenStamp_) return false;
    seenStamp_ = stamp;
    return true;
}

bool RequestRaise(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::futimens(fd, nullptr) == 0;
    ::close(fd);
    return ok;
}

void SingleInstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool CheckSingleInstance() {
    SingleInstanceLock& lock = ProcessLock();
    const std::string path = DefaultInstanceLockPath();
    if (lock.Acquire(path)) return true;
    // Only a lock held elsewhere means another copy runs; a folder or file
    // that cannot be made never stops the game from starting.
    if (!lock.HeldByAnother()) return true;
    RequestRaise(path);
    return false;
}

bool TakeRaiseRequest() { return ProcessLock().RaiseRequested(); }

} // namespace plat
