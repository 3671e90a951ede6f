// Test entry point shared by every test executable: gives the process its
// own private data and cache folders so that tests never touch the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/TestDirs.h"

int main(int argc, char** argv) {
    lftest::setUpPrivateXdgDirs();
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    lftest::removePrivateXdgDirs();
    return rc;
}
