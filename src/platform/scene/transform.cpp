/*
 * Converts between local and world space and between Euler angles and quaternions. Only the local
 * position, rotation and scale are stored; world values are worked out on each call by walking up
 * the parents, so a change to a parent shows at once and nothing needs refreshing. The world
 * setters go the other way and store the matching local value.
 */
#include "platform/scene/transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/game_object.h"

namespace plat {

namespace {
// fmod keeps the sign, so -90 becomes 270 after the shift. Values within 1e-4 of a full turn
// become 0, which also catches a tiny negative angle that rounds to 360 when shifted.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}
}  // namespace

Transform* Transform::Parent() const {
  GameObject* p = owner_.Parent();
  return p ? &p->transform() : nullptr;
}

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);  // z first, then x, then y
}

// x comes from asin and so lies within 90 degrees of zero before wrapping. Other inputs return as
// an equal rotation with different angles: (120, 0, 0) comes back as (60, 180, 180).
glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; R = Ry * Rx * Rz gives R(1,2) = -sin x.
  float r12 = m[2][1];
  // Rounding can push the value slightly past 1, where asin gives NaN.
  float sx = glm::clamp(-r12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);  // R(0,2), R(2,2)
    z = std::atan2(m[0][1], m[1][1]);  // R(1,0), R(1,1)
  } else {
    // Near x = 90 or -90 degrees, y and z turn about the same axis and cannot be told apart, so y
    // takes the whole turn: (90, 30, 10) gives (90, 20, 0).
    z = 0.0f;
    y = std::atan2(-m[0][2], m[0][0]);  // R(2,0), R(0,0)
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation_ = EulerToQuat(degrees); }

// Scale applies first, then rotation, then translation.
glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  m = glm::scale(m, localScale_);
  return m;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
  glm::mat4 m = LocalMatrix();
  for (Transform* p = Parent(); p; p = p->Parent()) m = p->LocalMatrix() * m;
  return m;
}

// The local position is already in the parent's space, so this object's own rotation and scale
// play no part.
glm::vec3 Transform::Position() const {
  Transform* p = Parent();
  return p ? glm::vec3(p->LocalToWorldMatrix() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& world) {
  Transform* p = Parent();
  // The inverse exists only if no scale among the ancestors has a zero component.
  localPosition_ = p ? glm::vec3(p->WorldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::Rotation() const {
  glm::quat q = localRotation_;
  for (Transform* p = Parent(); p; p = p->Parent()) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const glm::quat& world) {
  Transform* p = Parent();
  // World is parent times local, so the parent's inverse goes on the left.
  localRotation_ = glm::normalize(p ? glm::inverse(p->Rotation()) * world : world);
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

// Multiplies scales axis by axis and ignores rotations, so it is only approximate when a rotated
// child sits under an unevenly scaled parent.
glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = localScale_;
  for (Transform* p = Parent(); p; p = p->Parent()) s *= p->localScale_;
  return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

}  // namespace plat
