/*
 * Builds the level and challenge rows once, on the first call, and hands each caller the same
 * static assets, which live until the process ends.
 */
#include "tests/board/test_tables.h"

namespace boardtest {

const TestAssets& TestTables() {
  static TestAssets assets(
      {{.level = 1, .type = 0, .points = {3, 2}}, {.level = 2, .type = 1, .points = {3, 2}},
       {.level = 3, .type = 2, .points = {0, 4, 3}}},
      {{.level = 1, .points = {3, 2}, .challengeType = 1, .steps = 1},
       {.level = 2, .points = {3, 2}, .challengeType = 0, .time = 20.0f},
       {.level = 3, .points = {3, 2}, .challengeType = 1, .steps = 3}});
  return assets;
}

}  // namespace boardtest
