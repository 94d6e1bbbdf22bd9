// The process-wide booking of the device the networks run on. Without a
// graphics processor the booked device is always "CPU"; the booking keeps
// its interface for callers that ask which device is in use.
#pragma once

#include <mutex>
#include <string>

class DL_GPUBooking {
  public:
    virtual ~DL_GPUBooking() = default;
    // The booking of the process, created on first use.
    static DL_GPUBooking& instance();
    // The booked device name.
    std::string device() const;

  private:
    DL_GPUBooking() = default;
    std::string deviceName = "CPU";
    mutable std::mutex mutex;
};
