// Start and end of the hot-folder program: one instance per user (a second
// start brings the first to the front and ends), the stored settings, the
// command line, the trace producer on the loopback address and the trace
// viewer; then the main dialog, and afterwards the settings written back.
#pragma once

// Runs the program; the process's exit code.
int RunSorvane(int argc, char** argv);

// The name under which the running instance is found.
constexpr const char* kSorvaneInstanceName = "{E831F29C-BFD6-4cd5-B975-F42689740C68}";
