#pragma once
// One running copy per user: a lock file held with flock() for the life of
// the process. The kernel drops the lock when the process ends, so a crash
// never leaves a stale lock behind. A start that finds the lock held asks
// the holder to bring its window to the front by appending a byte to the
// lock file; the holder's main loop sees the file grow and empties it. No
// process id is ever read or signalled, so a stale or foreign file can never
// reach another process.

#include <string>

namespace plat {

// UserFolder() + "ZobboNights.lock"
std::string DefaultInstanceLockPath();

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Creates the lock file's folder when missing, opens the file (never
    // through a symbolic link, only a regular file of this user) and takes
    // the lock without waiting. True when this holder now owns it (also when
    // it already did); false when another holder has it or the file cannot
    // be opened.
    bool Acquire(const std::string& path);
    bool IsHeld() const { return fd_ >= 0; }
    // After a failed Acquire: true when the lock is held by another holder
    // (rather than the file being impossible to open).
    bool HeldByAnother() const { return heldByAnother_; }
    void Release();
    // True when later starts asked for the window since the last call
    // (see RequestRaise); requests that came together count once. False
    // while the lock is not held.
    bool RaiseRequested();

private:
    // Drops the pending requests; the size of what is left.
    long long EmptyRequests();

    int fd_ = -1;
    bool heldByAnother_ = false;
    long long seenSize_ = 0;
};

// Asks the holder of the lock at path to bring its window to the front. Only
// while another holder has the lock, and only on a regular file of this user
// reached without a symbolic link; false when nothing was asked.
bool RequestRaise(const std::string& path);

// The process-wide check of the start-up: takes the default lock and keeps it
// until the process ends. True when this is the only instance (also when the
// lock file cannot be made: a start is never refused for that); false when
// another instance runs, which is then asked to raise its window.
bool CheckSingleInstance();
// For the running instance's main loop: true once after each later start was
// refused, so the window can be brought to the front.
bool TakeRaiseRequest();

} // namespace plat
