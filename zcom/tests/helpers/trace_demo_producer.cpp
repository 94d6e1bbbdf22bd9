// A small program that carries a trace channel, for the trace viewer and
// outside checks: it serves the trace producer on the loopback interface at
// the port given on its command line and writes a few records per second in
// several categories, for a bounded time.
//
//   trace_demo_producer <port> [seconds] [limit options]
//     port 0: the system's choice; seconds 1 to 86400, default 600.
//     --connections=N, --stall-ms=N, --min-rate=N (bytes per second),
//     --frame-budget=N (bytes): the kernel's limits, shortened by tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trace_collector.h"
#include "trace_qvt.h"
#include "zcom_kernel.h"
#include "zcom_thread.h"

namespace {

constexpr int kConsole = 15;

bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

// One "--name=N" option into the limits; false when it is none of them.
bool ParseLimit(const char* text, ZcomKernelLimits& limits) {
    struct Option {
        const char* prefix;
        long low, high;
        void (*set)(ZcomKernelLimits&, long);
    };
    static const Option options[] = {
        {"--connections=", 1, 65536, [](ZcomKernelLimits& l, long v) { l.max_connections = uint32_t(v); }},
        {"--stall-ms=", 1, 3600000, [](ZcomKernelLimits& l, long v) { l.stall_ms = uint32_t(v); }},
        {"--min-rate=", 0, 1L << 30,
         [](ZcomKernelLimits& l, long v) { l.min_bytes_per_second = uint32_t(v); }},
        {"--frame-budget=", 1, 1L << 30,
         [](ZcomKernelLimits& l, long v) { l.frame_budget_bytes = uint64_t(v); }},
    };
    for (const Option& option : options) {
        const size_t n = std::strlen(option.prefix);
        long value = 0;
        if (std::strncmp(text, option.prefix, n) == 0 &&
            ParseNumber(text + n, option.low, option.high, value)) {
            option.set(limits, value);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    long port = 0, seconds = 600;
    ZcomKernelLimits limits;
    int positional = 0;
    bool ok = true;
    for (int i = 1; i < argc && ok; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0) {
            ok = ParseLimit(argv[i], limits);
        } else if (positional == 0) {
            ok = ParseNumber(argv[i], 0, 65535, port);
            ++positional;
        } else if (positional == 1) {
            ok = ParseNumber(argv[i], 1, 86400, seconds);
            ++positional;
        } else {
            ok = false;
        }
    }
    if (!ok || positional == 0) {
        std::fprintf(stderr,
                     "usage: %s <port> [seconds] [--connections=N] [--stall-ms=N] [--min-rate=N] "
                     "[--frame-budget=N]\n",
                     argv[0]);
        return 2;
    }
    // Set before the collector starts the kernel, so that they hold from
    // the first connection.
    ZcomKernel::GetInstance()->SetLimits(limits);
    CTraceCollector* collector = CTraceCollector::GetInstance();
    if (!collector->Initialize(0, uint16_t(port), "127.0.0.1", 500, true)) {
        std::fprintf(stderr, "trace producer: cannot serve on 127.0.0.1:%ld\n", port);
        return 1;
    }
    {
        CTraceQvt watcher, job;
        watcher.Init("CHotFolderWatcher", "demo", true);
        job.Init("CEnhancerJob", "1", true);
        job.AddCategory(kConsole, "Console");
        // Its port once its categories are there: a viewer that asks for
        // them at once finds them.
        std::printf("trace producer on 127.0.0.1:%u for %ld s\n",
                    unsigned(ZcomKernel::GetInstance()->GetPort()), seconds);
        std::fflush(stdout);
        // Four ticks a second; every tick writes in a few categories.
        for (long tick = 0; tick < seconds * 4; ++tick) {
            watcher.Printf(TRACE_VERBOSE, "scan %ld: 0 new files", tick);
            job.Printf(TRACE_STATE, "job step %ld", tick % 8);
            if (tick % 4 == 0) job.Printf(TRACE_TIMING, "waited %ld ms for the child", 250 + tick % 100);
            if (tick % 8 == 0) job.Printf(kConsole, "enhancer: image %ld of 8 done", tick % 8 + 1);
            if (tick % 20 == 0) watcher.Printf(TRACE_WARNING, "source kept: demo_%ld.jpg", tick);
            if (tick % 40 == 0) job.Printf(TRACE_ERROR, "demo error %ld", tick / 40);
            ZcomSleep(250);
        }
    }
    collector->Shutdown();
    return 0;
}
