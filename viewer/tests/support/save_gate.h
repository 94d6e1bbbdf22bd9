// The save's test gate for the viewer's tests (platform/tests/helpers).
#pragma once

#include "platform/tests/helpers/save_gate.h"

namespace viewer_testing {

using gate_testing::SaveGate;

}  // namespace viewer_testing
