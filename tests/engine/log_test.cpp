// The log limiter: a burst per window, then one line counting the rest.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/log.h"

using namespace plat;

TEST(LogLimiter, LogsABurstPerWindowAndCountsTheRest) {
  ScopedLogCapture log;
  {
    LogLimiter limiter("bridge", 3, std::chrono::hours(1));
    for (int i = 0; i < 10000; ++i) limiter.Log("same answer");
    EXPECT_EQ(limiter.Dropped(), 9997);
  }
  EXPECT_EQ(log.Text(), "same answer\nsame answer\nsame answer\nbridge: 9997 more lines like these were not logged\n");
  ScopedLogCapture next;
  {
    LogLimiter limiter("bridge", 1, std::chrono::milliseconds(0));  // every line opens a window
    for (int i = 0; i < 3; ++i) limiter.Log("x");
  }
  EXPECT_EQ(next.Text(), "x\nx\nx\n");
}
