// VEXLORN's conventions in the record layer: a console with carriage control,
// blank file names taken from the command line or asked for on the console,
// retries after any refused open, its own numbers for three open failures,
// and the numeric stop shown on the console.
#pragma once

#include "record/channel.hpp"

namespace vexlorn {

inline constexpr rec::Conventions CONVENTIONS{
    .console_carriage_control = true,
    .blank_name_asks = true,
    .retry_any_refusal = true,
    .missing_file = rec::failure::not_found_602,
    .too_many_files = rec::failure::too_many_files_603,
    .access_denied = rec::failure::access_denied_600,
    .stop_code_on_console = true,
};

}  // namespace vexlorn
