#include "dl_gpu_booking.h"

DL_GPUBooking& DL_GPUBooking::instance() {
    // Never destroyed, so networks released during process exit can still ask.
    static DL_GPUBooking* const booking = new DL_GPUBooking();
    return *booking;
}

std::string DL_GPUBooking::device() const {
    std::lock_guard<std::mutex> hold(mutex);
    return deviceName;
}
