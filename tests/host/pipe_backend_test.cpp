// The pipe backend's end: no host process outlives the game (its talk with hosts is in
// host_bridge_test.cpp, through the bridge).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/host/pipe_backend.h"
#include "pump.h"

using namespace plat;

// The host (or what its shell started) ignores SIGTERM: the game still exits at once, and
// nothing of the host's process group is left running.
TEST(PipeHostExit, NoHostOutlivesTheGame) {
  const char* hosts[] = {
      "trap '' TERM; exec sleep 300",                              // ignores SIGTERM, never reads
      "(trap '' TERM; exec sleep 300) & exec cat >/dev/null",      // leaves when asked; its child does not
      "trap '' TERM; while :; do sleep 1; done",                   // a shell loop that ignores it
  };
  for (const char* command : hosts) {
    auto backend = std::make_unique<PipeHostBackend>(command);
    pid_t group = backend->ProcessGroup();
    ASSERT_GT(group, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the shell set its traps
    auto done = std::async(std::launch::async, [&] { backend.reset(); });
    bool exited = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!exited) ::kill(-group, SIGKILL);  // do not leave it behind even when the test fails
    EXPECT_TRUE(exited) << command << ": the game waited on its host";
    EXPECT_TRUE(hosttest::NoLiveProcessInGroup(group)) << command;
  }
}
