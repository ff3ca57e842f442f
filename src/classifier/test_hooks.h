// Test-only controls of the classifier client. Never called by the
// application.
//
// To run the client against the test helper (the helper's real loop with a
// keyword-table model; keywords in tests/classifier/fakes/test_model.cpp):
//   set_sidecar_override_for_tests(fs::path(CW_BINARY_DIR) / "clearwarden-classifier-test");
//   reset_shared_client_for_tests();   // the next request starts that helper
// and choose its mode with CW_TEST_MODEL_MODE=ready|unavailable|old in the
// environment before the helper starts. Undo with
// set_sidecar_override_for_tests(std::nullopt) and another reset.
#pragma once

#include "classifier/locate.h"  // set_sidecar_override_for_tests

namespace cw::classifier {

// Empties the shared slot (its helper is killed and reaped) and clears a
// broken lock.
void reset_shared_client_for_tests();

// Simulates a fault in the middle of a shared request: a holder of the lock
// ends abnormally, which breaks the lock for good (until the next reset).
void break_shared_client_for_tests();

}  // namespace cw::classifier
