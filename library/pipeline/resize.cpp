#include "resize.h"

#include <new>

CAE_Resize::~CAE_Resize() = default;

CAE_Resize* CreateResize() { return new (std::nothrow) CAE_Resize(); }
