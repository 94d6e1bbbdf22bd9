#include "color_management.h"

CAE_ColorManagement::CAE_ColorManagement() : CAE_ColorManagement(0, 0) {}

CAE_ColorManagement::CAE_ColorManagement(int32_t redFirst_, int32_t interleave_)
    : redFirst(redFirst_), interleave(interleave_) {}

CAE_ColorManagement::~CAE_ColorManagement() = default;
