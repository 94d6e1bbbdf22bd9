/*
 * Hands each point to the platform gate under the enhancer's variable.
 */
#include "test_gate.h"

#include "platform/files/test_gate.h"

void TestGate(const std::string& point) { platform::PassTestGate("ZIRIDA_ENHANCER_TEST_GATE", point); }
