// The export that hands out the text of the instance's last failure.
#include <cstring>

#include "enhance_handle.h"

ZARADA_API int32_t plutocarlodaniel(AV_EnhanceHandle* handle, char* text) {
    const int32_t check = CheckHandle(handle);
    if (check != AV_Ok) return check;
    if (text == nullptr) return AV_ErrNullArgument;
    std::memset(text, 0, kErrorTextSize);
    std::memcpy(text, handle->lastError, strnlen(handle->lastError, kErrorTextSize - 1));
    return AV_Ok;
}
