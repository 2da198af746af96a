/*
 * Copies given particle positions into Bullet soft-body ropes and steps them in a world that holds
 * its bodies by raw pointer, while the unique_ptr members own them.
 */
#include "bullet_ropes.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>

namespace benchrope {

namespace {

constexpr float kDt = 1.0f / 60.0f;

btVector3 To(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }

}  // namespace

BulletRopes::BulletRopes() {
  world_.setGravity(btVector3(0, -9.81f, 0));
  btSoftBodyWorldInfo& info = world_.getWorldInfo();
  info.m_gravity = btVector3(0, -9.81f, 0);
  info.m_sparsesdf.Initialize();
}

// Members die in reverse order, ropes and floor before world_, so each body is taken out first;
// otherwise the world would still point at freed bodies.
BulletRopes::~BulletRopes() {
  for (auto& r : ropes_) world_.removeSoftBody(r.get());
  if (floor_) world_.removeRigidBody(floor_.get());
}

void BulletRopes::AddFloor(float height) {
  floorShape_ = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), height);
  floor_ = std::make_unique<btRigidBody>(0.0f, nullptr, floorShape_.get());
  world_.addRigidBody(floor_.get());
}

void BulletRopes::AddRope(const std::vector<glm::vec3>& positions, float radius) {
  // Fixed at both ends (1 | 2), one node per particle; the nodes then take our shape, so both
  // sides have the same length and slack.
  const int n = static_cast<int>(positions.size());
  // CreateRope adds the two end nodes to the count it is given, so 64 positions ask for 62.
  btSoftBody* rope = btSoftBodyHelpers::CreateRope(world_.getWorldInfo(), To(positions.front()), To(positions.back()), n - 2, 1 | 2);
  for (int i = 0; i < rope->m_nodes.size(); ++i) rope->m_nodes[i].m_x = rope->m_nodes[i].m_q = To(positions[static_cast<std::size_t>(i)]);
  // Rest lengths are recomputed from the moved nodes; without this the links would pull back to
  // CreateRope's straight spacing.
  rope->updateConstants();
  rope->m_cfg.piterations = 1;
  rope->m_cfg.viterations = 0;
  rope->m_cfg.kDP = 0.008f;
  rope->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
  rope->getCollisionShape()->setMargin(radius);
  rope->setTotalMass(0.02f * static_cast<float>(n));
  world_.addSoftBody(rope);
  ropes_.emplace_back(rope);
}

void BulletRopes::Step() { world_.stepSimulation(kDt, 10, kDt / 10); }

}  // namespace benchrope
