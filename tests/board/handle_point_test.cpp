// A floor point and the end it records.
#include <gtest/gtest.h>

#include "board/handle_point.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace {

TEST(HandlePointTest, CheckHandle2LooksAtTheEndsOwnFlagOnly) {
  plat::Scene scene;
  auto& parent = scene.CreateObject("Parent");
  auto& end = scene.CreateObject("End", &parent);
  auto* p = scene.CreateObject("Point").AddComponent<HandlePoint>();
  p->handle = &end;
  // Stays inactive to the end of the test. CheckHandle2 keeps the record under it while the end's
  // own flag is on; the final CheckHandle clears the record although that flag is on again.
  parent.SetActive(false);
  p->CheckHandle2();
  EXPECT_EQ(p->handle, &end) << "an inactive parent does not make the end inactive itself";
  end.SetActive(false);
  p->CheckHandle2();
  EXPECT_EQ(p->handle, nullptr);
  p->handle = &end;
  end.SetActive(true);
  p->CheckHandle();
  EXPECT_EQ(p->handle, nullptr);
}

}  // namespace
