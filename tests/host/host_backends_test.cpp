// Which backend a host text chooses, and the current bridge.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/engine.h"
#include "platform/host/host_bridge.h"

using namespace plat;

// Builds bridges from host texts and checks the platform each one reports, that unusable texts
// throw, and that HostBridge::Current() follows nested bridges as they come and go.
TEST(HostBackends, HostTextChoosesThePlatform) {
  EXPECT_EQ(HostBridge(HostBridgeDef{"sim"}).Platform(), PlatformId::Desktop);
  EXPECT_EQ(HostBridge(HostBridgeDef{"ios"}).Platform(), PlatformId::IOS);
  EXPECT_EQ(HostBridge(HostBridgeDef{"pipe:cat >/dev/null"}).Platform(), PlatformId::Android);
  for (const char* bad : {"", "android", "pipe:", "Sim"})
    EXPECT_THROW(HostBridge(HostBridgeDef{bad}), std::invalid_argument) << bad;
}

TEST(HostBackends, CurrentIsTheLatestBridge) {
  HostBridge outer;
  {
    HostBridge inner(HostBridgeDef{"ios"});
    EXPECT_EQ(&HostBridge::Current(), &inner);
  }
  // Leaving the block destroyed inner, so Current() must fall back to outer instead of pointing at
  // a dead object.
  EXPECT_EQ(&HostBridge::Current(), &outer);
}
