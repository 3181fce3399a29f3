// What the programs expect of the platform and this machine lacks: file names
// looked up without regard to letter case.
#pragma once

#include <string>

namespace rec::platform {

// The name of the file that `name` denotes: each component that does not
// exist with exactly its letters is looked up in its directory without regard
// to case (an exact match wins; among several others, the first in byte
// order).  Components that match nothing stay as given, so a file to be
// created gets the name as written.
std::string resolve_case(const std::string& name);

// `name` made absolute against the working directory, for diagnostics.
std::string full_path(const std::string& name);

}  // namespace rec::platform
