#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Requests beyond this many unread bytes add nothing: a burst of starts
// cannot make the lock file grow.
constexpr off_t kMaxPendingRequests = 16;

SingleInstanceLock& ProcessLock() {
    static SingleInstanceLock lock;
    return lock;
}

// The lock file, reached without following a symbolic link, and only when
// it is a regular file of this user: the holder truncates it and a later
// start writes to it, so neither may ever act on a file planted in its place.
int OpenLockFile(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// flock without waiting, repeated when a signal interrupts it: 0, or the errno.
int TryLock(int fd, int operation) {
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

} // namespace

std::string DefaultInstanceLockPath() { return UserFolder() + "ZobboNights.lock"; }

SingleInstanceLock::~SingleInstanceLock() { Release(); }

bool SingleInstanceLock::Acquire(const std::string& path) {
    heldByAnother_ = false;
    if (fd_ >= 0) return true;
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) CreateFolders(path.substr(0, slash));
    const int fd = OpenLockFile(path, O_RDWR | O_CREAT);
    if (fd < 0) return false;
    const int error = TryLock(fd, LOCK_EX);
    if (error != 0) {
        heldByAnother_ = error == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Requests left by starts refused during an earlier run are old news.
    seenSize_ = EmptyRequests();
    return true;
}

long long SingleInstanceLock::EmptyRequests() {
    struct stat st {};
    if (::ftruncate(fd_, 0) == 0) return 0;
    return ::fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

bool SingleInstanceLock::RaiseRequested() {
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || static_cast<long long>(st.st_size) <= seenSize_) return false;
    seenSize_ = EmptyRequests();
    return true;
}

bool RequestRaise(const std::string& path) {
    const int fd = OpenLockFile(path, O_WRONLY | O_APPEND);
    if (fd < 0) return false;
    bool asked = false;
    // Only a holder of the lock reads requests; with nobody holding it
    // there is no window to raise and nothing is written.
    const int error = TryLock(fd, LOCK_SH);
    if (error == 0) {
        ::flock(fd, LOCK_UN);
    } else if (error == EWOULDBLOCK) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            const char request = '\n';
            asked = st.st_size >= kMaxPendingRequests || ::write(fd, &request, 1) == 1;
        }
    }
    ::close(fd);
    return asked;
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
