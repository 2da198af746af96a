// Everything of the rope facility in one include.
#pragma once

#include "platform/rope/blueprint.h"
#include "platform/rope/particle_attachment.h"
#include "platform/rope/rope_actor.h"
#include "platform/rope/rope_cursor.h"
#include "platform/rope/rope_mesh_builder.h"
#include "platform/rope/rope_solver.h"
#include "platform/rope/rope_world.h"
