// Thread services the Zcom library needs from the operating system: the id
// and the scheduling priority of the calling thread, and sleeping.
#pragma once

#include <cstdint>

namespace platform {

// Kernel id of the calling thread.
uint64_t CurrentThreadId();

// Sleeps for at least ms milliseconds.
void SleepMilliseconds(uint32_t ms);

// Applies a priority code of the library to the calling thread: -2 lowest,
// -1 below normal, 0 normal, 1 above normal, 2 highest. The two lower codes
// raise the thread's nice value by 10 and 5 above the process's; the others
// leave the thread as it is, because an unprivileged thread may neither
// raise its priority above the process's nor undo a raised nice value. A
// thread given a lower priority should therefore not be reused for other
// work. False when the system refused.
bool SetCurrentThreadPriority(int code);

}  // namespace platform
