// A point where the tests hold a run, to act on the files at a known step
// (edit an output while its replacement waits, end the run there). Only
// when the environment variable ZIRIDA_ENHANCER_TEST_GATE names a Unix
// socket: each pass connects to it, sends the point's text and a line feed,
// and waits until the other end answers or closes. Otherwise nothing
// happens.
#pragma once

#include <string>

void TestGate(const std::string& point);
