// QUADRIX's conventions in the record layer: the plain ones.
#pragma once

#include "record/channel.hpp"

namespace quadrix {

inline constexpr rec::Conventions CONVENTIONS{};

}  // namespace quadrix
