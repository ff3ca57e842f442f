// Compiles the real-schema browser fixture builders of the tests into the
// benchmarks too, so that generated homes have exactly the shape the tests
// use. Nothing else belongs in this file.
#include "../../tests/fixtures/browser_fixtures.cpp"
