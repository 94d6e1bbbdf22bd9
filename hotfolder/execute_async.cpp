// The asynchronous call of the executor and its jobs.
#include <thread>

#include "hotfolder/async_execute.h"

void IAsyncExecute::ExecuteAsync(IAsyncExecute* object, int32_t a, int32_t b, CExecuteCallback* c) {
    std::thread([object, a, b, c]() { object->Execute(a, b, c); }).detach();
}
