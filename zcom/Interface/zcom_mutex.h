// ZcomMutex: a critical section; the owning thread may lock it again.
#pragma once

#include <memory>
#include <mutex>

class ZcomMutex {
  public:
    ZcomMutex() : mutex_(new std::recursive_mutex) {}
    virtual ~ZcomMutex() = default;
    ZcomMutex(const ZcomMutex&) = delete;
    ZcomMutex& operator=(const ZcomMutex&) = delete;

    void Lock() { mutex_->lock(); }
    void Unlock() { mutex_->unlock(); }

  private:
    std::unique_ptr<std::recursive_mutex> mutex_;
};

// Holds a ZcomMutex for one scope.
class ZcomMutexHolder {
  public:
    explicit ZcomMutexHolder(ZcomMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~ZcomMutexHolder() { mutex_.Unlock(); }
    ZcomMutexHolder(const ZcomMutexHolder&) = delete;
    ZcomMutexHolder& operator=(const ZcomMutexHolder&) = delete;

  private:
    ZcomMutex& mutex_;
};
