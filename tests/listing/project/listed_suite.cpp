/*
 * Two gtest cases that always succeed and differ only in their names.
 */
#include <gtest/gtest.h>

TEST(Listing, IsSlow) { SUCCEED(); }
TEST(Listing, IsKept) { SUCCEED(); }
