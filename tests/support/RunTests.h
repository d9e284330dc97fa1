#pragma once

namespace omnar::test {

// Runs every test of the program. GoogleTest ends a run whose only verdict is
// a skip with 0, which CTest would show as Passed; such a run ends with the
// status CTest is told means Not Run (SKIP_RETURN_CODE), so a test that could
// not run here is seen as such. A failure still ends it with 1.
int RunTests(int& argc, char** argv);

} // namespace omnar::test
