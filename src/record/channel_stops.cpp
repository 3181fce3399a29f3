// Stopping: the numeric stop, the stop with a text, and the lines they
// write on the console and the error stream.
#include "channel.hpp"

#include "channel_state.hpp"

namespace rec {
using namespace detail;

void detail::error_line(std::string_view text) {
    flush_console_quietly();
    // A run that a closed pipe ends says nothing, as a tool killed by it would.
    if (st().pipe_closed) return;
    std::string line(text);
    line += "\r\n";
    // A diagnostic that cannot be written is dropped.
    if (!write_all(2, line.data(), line.size())) closed_pipe();
}

void detail::console_stop_line(std::string_view text) {
    // One blank as the control character, so the line is shown whole, ended
    // with CR LF.
    State& s = st();
    if (!s.console_first_line) console_raw("\n");
    s.console_first_line = false;
    s.console_row_held = false;
    console_raw(text);
    console_raw("\r\n");
    flush_console();
}

void stop(int code) {
    if (st().conv.stop_code_on_console)
        console_stop_line("Return code " + std::to_string(code));
    else
        error_line(std::to_string(code));
    throw RunEnd{static_cast<std::uint32_t>(code)};
}

void stop_text(std::string_view text, int status) {
    // The stop line is written only once every other output is known to be
    // whole.
    flush_all();
    console_stop_line(text);
    throw RunEnd{static_cast<std::uint32_t>(status)};
}

}  // namespace rec
