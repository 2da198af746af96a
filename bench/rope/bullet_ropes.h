// Bullet's soft-body ropes, the peer our solver is timed against (bench_rope's layouts and the
// game's boards): gravity, a floor plane if asked for, and ropes fixed at both ends that take the
// given particle positions, all with the same settings. One step is a 1/60 s frame in ten substeps.
#pragma once

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

namespace benchrope {

class BulletRopes {
 public:
  BulletRopes();
  ~BulletRopes();
  BulletRopes(const BulletRopes&) = delete;
  BulletRopes& operator=(const BulletRopes&) = delete;

  // Add the floor before the ropes, as every board does.
  void AddFloor(float height);
  // A rope through `positions` (at least three), its nodes of `radius`.
  void AddRope(const std::vector<glm::vec3>& positions, float radius);
  void Step();
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

 private:
  btSoftBodyRigidBodyCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btSoftRigidDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::unique_ptr<btStaticPlaneShape> floorShape_;
  std::unique_ptr<btRigidBody> floor_;
  std::vector<std::unique_ptr<btSoftBody>> ropes_;
};

}  // namespace benchrope
