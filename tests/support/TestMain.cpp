// Every test program's main, unless the program has one of its own.
#include "tests/support/RunTests.h"

int main(int argc, char** argv) {
    return omnar::test::RunTests(argc, argv);
}
