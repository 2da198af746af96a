// Helpers for tests that talk to a real host process over the pipe backend.
#pragma once

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/host_bridge.h"

namespace hosttest {

// Pumps the bridge the way frames would until `done` holds; false after five seconds (a hung
// host fails the test instead of hanging it).
template <class Pred>
bool PumpUntil(plat::HostBridge& bridge, Pred done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    bridge.DeliverPending();
    if (done()) return true;
    bridge.WaitForAnswer(20);
  }
  return false;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "snarlix_" + std::to_string(::getpid()) + "_" + name;
}

// "pipe:" + the test host with these arguments (each already shell-quoted as needed).
inline std::string TestHost(const std::string& args) { return std::string("pipe:'") + TESTHOST_PATH + "' " + args; }

}  // namespace hosttest
