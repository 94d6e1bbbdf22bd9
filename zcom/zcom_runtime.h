// The library's process-wide objects, created together on first use in the
// order log, socket start-up, thread registry, and destroyed in the reverse
// order at exit: the thread registry stops its workers while the log can
// still take their last lines.
#pragma once

#include "zcom_log.h"
#include "zcom_socket.h"
#include "zcom_thread_registry.h"

class ZcomRuntime {
  public:
    static ZcomRuntime& Instance();

    ZcomLogFile& Log() { return log_; }
    ZcomWinsock& Sockets() { return sockets_; }
    ZcomThreadRegistry& Threads() { return threads_; }

  private:
    ZcomRuntime();

    ZcomLogFile log_;
    ZcomWinsock sockets_;
    ZcomThreadRegistry threads_;
};
