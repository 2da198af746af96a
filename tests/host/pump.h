// Helpers for tests that talk to a real host process over the pipe backend.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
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

// True once no process of the group is alive (zombies waiting for their reaper do not count),
// checked for up to two seconds: signals take a moment to land.
inline bool NoLiveProcessInGroup(pid_t group) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    bool alive = false;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator("/proc", ec)) {
      std::ifstream stat(e.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // pid (comm) state ppid pgrp ...: comm may hold blanks, so read after its closing paren.
      auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 1));
      char state = 0;
      long ppid = 0, pgrp = 0;
      rest >> state >> ppid >> pgrp;
      if (pgrp == group && state != 'Z' && state != 'X') alive = true;
    }
    if (!alive) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// "pipe:" + the test host with these arguments (each already shell-quoted as needed).
inline std::string TestHost(const std::string& args) { return std::string("pipe:'") + TESTHOST_PATH + "' " + args; }

}  // namespace hosttest
