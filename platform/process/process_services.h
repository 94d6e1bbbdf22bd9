// Process facts the Zcom log needs: the command line, the switch that turns
// the log on, and the local date and time text; and giving freed heap
// memory back after the Zcom kernel dropped a large refused message.
#pragma once

#include <string>

namespace platform {

// The program's first command-line argument as the system recorded it
// (/proc/self/cmdline); empty when it cannot be read.
std::string ProgramPath();

// The value of the environment variable, or null when it is not set.
const char* EnvironmentValue(const char* name);

// Local date and time as "MM/DD/YY HH:MM:SS".
std::string LocalDateTimeText();

// Gives heap memory that is free again back to the system (the allocator
// otherwise keeps it for the thread that freed it).
void ReturnFreeMemory();

// Keeps large heap blocks (128 KiB and more) in mappings of their own for
// the rest of the process, so that freeing one gives it back at once. The
// allocator otherwise raises that size to the largest block freed so far,
// and later blocks of that size come from per-thread heaps whose free end
// ReturnFreeMemory cannot give back.
void KeepLargeBlocksMapped();

}  // namespace platform
