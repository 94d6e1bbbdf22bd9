// Creation of the process-wide objects; the log switch is read once here.
#include "zcom_runtime.h"

ZcomRuntime::ZcomRuntime() { ZcomLog::OpenFromSwitch(log_); }

ZcomRuntime& ZcomRuntime::Instance() {
    static ZcomRuntime runtime;
    return runtime;
}
