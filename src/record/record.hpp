// The record layer: channels, statuses and stops, line templates, keyword
// groups and free-format lists, binary forms.
#pragma once

#include "binary.hpp"
#include "channel.hpp"
#include "claims.hpp"
#include "group.hpp"
#include "io.hpp"
#include "template.hpp"
#include "values.hpp"
