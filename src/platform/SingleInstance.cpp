#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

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
    return true;
}

void SingleInstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool CheckSingleInstance() {
    static SingleInstanceLock lock;
    if (lock.Acquire(DefaultInstanceLockPath())) return true;
    // Only a lock held elsewhere means another copy runs; a folder or file
    // that cannot be made never stops the game from starting.
    return !lock.HeldByAnother();
}

} // namespace plat
