// Replaces the picture of its object's Image (or, when there is none, its SpriteRenderer) with
// the one authored for the device language.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ui_components.h"

class SpriteLanguage : public plat::Component {
 public:
  bool isNative = false;  // resize the image to the new picture's native size
  plat::Image* m_image = nullptr;
  plat::SpriteRenderer* m_render = nullptr;
  plat::SpritePtr m_DefaultSp;
  plat::SpritePtr m_ChineseSp;
  plat::SpritePtr m_EnglishSp;
  plat::SpritePtr m_EstonianSp;
  plat::SpritePtr m_FrenchSp;
  plat::SpritePtr m_GermanSp;

  void changeSp();
  void doChange(const plat::SpritePtr& sp);
  void InitEventListener();
  void RemoveEventListener();

  void Start() override;
  void OnDestroy() override;
};
