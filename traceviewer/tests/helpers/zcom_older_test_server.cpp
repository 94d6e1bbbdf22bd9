// A process that serves a trace producer object on a kernel of the trace
// viewer's older Zcom level, for the tests that run its listener out of
// descriptors from outside (a test process cannot run itself out of them:
// the undefined-behaviour checker needs descriptors of its own).
//
//   zcom_older_test_server <port> [seconds]
//     port 0: the system's choice; seconds 1 to 3600, default 120.
// Prints "trace producer on 127.0.0.1:<port> for <seconds> s" once it
// serves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "fuzz/zcom_older_reader_fuzz.h"
#include "zcom_id.h"
#include "zcom_older/zcom_older_kernel.h"

int main(int argc, char** argv) {
    const long port = argc > 1 ? std::strtol(argv[1], nullptr, 10) : -1;
    const long seconds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 120;
    if (argc > 3 || port < 0 || port > 65535 || seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "usage: %s <port> [seconds]\n", argv[0]);
        return 2;
    }
    zcom_older::ZcomKernel kernel;
    zcom_older_fuzz::ServedProducer producer(&kernel);
    if (!kernel.Initialize(uint16_t(port)) || !producer.Register(ZcomMakeId(56, 206, 38, 30))) {
        std::fprintf(stderr, "cannot serve on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::printf("trace producer on 127.0.0.1:%u for %ld s\n", unsigned(kernel.GetPort()), seconds);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}
