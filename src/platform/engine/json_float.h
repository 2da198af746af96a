// Data files give numbers as JSON doubles; the game keeps floats. Converting a double that a
// float cannot hold (1e300) is undefined behaviour, so every loader asks this first and calls
// such a number bad data.
#pragma once

#include <cfloat>
#include <cmath>

#include <nlohmann/json.hpp>

namespace plat {

inline bool FitsFloat(double d) { return std::isfinite(d) && std::fabs(d) <= FLT_MAX; }

// A JSON number that converts to a finite float.
inline bool IsJsonFloat(const nlohmann::json& v) { return v.is_number() && FitsFloat(v.get<double>()); }

}  // namespace plat
