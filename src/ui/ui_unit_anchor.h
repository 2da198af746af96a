// Window and panel classes register themselves from static initialisers in their own .cpp
// files. Nothing else refers to those files, so a static archive would leave them out of the
// program; src/ui/CMakeLists.txt therefore asks every consumer's link to pull one anchor symbol
// per source file, and this header defines that anchor in every file that includes it.
#pragma once

#ifdef SNARLIX_UI_UNIT
#define SNARLIX_UI_ANCHOR_CAT2(a, b) a##b
#define SNARLIX_UI_ANCHOR_CAT(a, b) SNARLIX_UI_ANCHOR_CAT2(a, b)
extern "C" {
// NOLINTNEXTLINE: a link anchor, never read
extern const int SNARLIX_UI_ANCHOR_CAT(snarlix_ui_unit_, SNARLIX_UI_UNIT);
const int SNARLIX_UI_ANCHOR_CAT(snarlix_ui_unit_, SNARLIX_UI_UNIT) = 0;
}
#endif
