// A point where the tests hold a program, to act on the files at a known
// step (put a file under a name while a save stands between its check and
// its placement, end the program there). Only when the environment
// variable `variable` names a Unix socket: each pass connects to it, sends
// the point's text and a line feed, and waits until the other end answers
// or closes. Otherwise nothing happens.
#pragma once

#include <string>

namespace platform {

void PassTestGate(const char* variable, const std::string& point);

}  // namespace platform
