// Test server program (built with the tests, never installed): a kernel on
// 127.0.0.1 and a free port serving the echo interface. It prints the port
// on one line and runs until its standard input closes.
#include <unistd.h>

#include <cstdio>

#include "tests/zcom_test_objects.h"
#include "zcom_kernel.h"

int main() {
    ZcomKernel kernel(2, 2, 5);
    if (!kernel.Initialize(0, "127.0.0.1")) return 1;
    zcom_test::EchoServer server(&kernel);
    if (!server.Announce()) return 1;
    std::printf("%u\n", unsigned(kernel.GetPort()));
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
