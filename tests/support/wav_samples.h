// A committed sound item as floats, the way SDL converts 16-bit PCM: what the mixer must play.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/resources.h"

namespace testsupport {

inline std::vector<float> WavSamples(const std::string& item) {
  auto bytes = plat::ReadResource("Sounds/" + item, ".wav");
  EXPECT_TRUE(bytes.has_value()) << item;
  std::vector<float> out;
  if (!bytes) return out;
  for (std::size_t i = 44; i + 1 < bytes->size(); i += 2) {
    std::int16_t v;
    std::memcpy(&v, bytes->data() + i, 2);
    out.push_back(static_cast<float>(v) / 32768.0f);
  }
  return out;
}

}  // namespace testsupport
