// Records of a channel: text lines read and written, and raw bytes.
#include "channel.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "channel_state.hpp"

namespace rec {
using namespace detail;

// A UTF-8 byte order mark, which Windows editors save at the start of a text
// file.  It belongs to no line: the first line of the file starts after it.
// Anywhere else the three bytes are characters of their line.
void detail::pass_byte_order_mark(const Chan& c, std::string_view& line) {
    constexpr std::string_view MARK = "\xEF\xBB\xBF";
    if (line.substr(0, MARK.size()) != MARK || line.data() != c.rbuf.data()) return;
    // The buffer starts at the start of the file when the file position is
    // its end; a pipe or a terminal cannot tell, and starts with its first line.
    const off_t at = ::lseek(c.fd, 0, SEEK_CUR);
    if (at >= 0 ? static_cast<std::size_t>(at) == c.rbuf.size() : c.lines == 0) line.remove_prefix(MARK.size());
}

int read_line(int channel, Ask ask, std::string_view& line, bool resume) {
    Chan& c = channel == CONSOLE ? st().console_in : use(channel);
    if (channel == CONSOLE) flush_console();
    switch_to_reading(c);
    if (c.has_pending) {
        c.has_pending = false;
        if (resume) {
            line = c.pending;
            return 0;
        }
    }
    for (;;) {
        std::size_t nl = c.rbuf.find('\n', c.rpos);
        if (nl != std::string::npos) {
            line = std::string_view(c.rbuf).substr(c.rpos, nl - c.rpos);
            c.rpos = nl + 1;
            // The CR of a CR LF line end; a CR anywhere else is a character.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            break;
        }
        if (!fill(c)) {
            if (c.read_failed) {
                // A file the system cannot read is no file that ended.
                line = {};
                return deliver(failure::read_failed, ask, channel);
            }
            if (c.rpos >= c.rbuf.size()) {
                line = {};
                return deliver(failure::end_of_file, ask, channel);
            }
            line = std::string_view(c.rbuf).substr(c.rpos);  // a last line without its end
            c.rpos = c.rbuf.size();
            break;
        }
    }
    pass_byte_order_mark(c, line);
    ++c.lines;
    c.cut_pending = true;
    if (line.size() == 1 && line[0] == '\x1a') {
        line = {};
        return deliver(failure::end_of_file, ask, channel);
    }
    return 0;
}

void keep_rest(int channel, std::string_view rest) {
    Chan& c = channel == CONSOLE ? st().console_in : use(channel);
    c.pending.assign(rest);
    c.has_pending = true;
}

void write_line(int channel, std::string_view text) {
    if (channel == CONSOLE) {
        State& s = st();
        if (!s.conv.console_carriage_control) {
            console_raw(text);
            console_raw("\r\n");
            return;
        }
        // Carriage control: the first character places the line.
        char control = text.empty() ? ' ' : text[0];
        std::string_view rest = text.empty() ? text : text.substr(1);
        bool first = s.console_first_line;
        s.console_first_line = false;
        s.console_row_held = true;
        switch (control) {
        case '0': console_raw(first ? "\r\n" : "\n\r\n"); break;
        case '1': console_raw(first ? "\f\r \r" : "\n\f\r \r"); break;
        case '+': break;
        default: if (!first) console_raw("\n"); break;
        }
        console_raw(rest);
        if (control != '$') console_raw("\r");
        return;
    }
    Chan& c = use(channel);
    if (!c.rbuf.empty() || c.at_eof || c.has_pending) switch_to_writing(c);
    // The file is cut when the first records are written out; a channel that
    // may only be read fails at its first record.
    if (c.cut_pending && c.wbuf.empty() && read_only(c.fd)) {
        struct stat sb;
        if (::fstat(c.fd, &sb) == 0 && S_ISREG(sb.st_mode)) c.write_failed = true;
    }
    c.wbuf.append(text);
    c.wbuf.append("\r\n");
    c.ends.push_back(c.wbuf.size());
    if (c.write_failed || c.wbuf.size() >= WRITE_FLUSH) flush_or_fail(c);
}

std::size_t read_bytes(int channel, void* dst, std::size_t n) {
    Chan& c = use(channel);
    switch_to_reading(c);
    auto* out = static_cast<char*>(dst);
    std::size_t got = 0;
    while (got < n) {
        std::size_t avail = c.rbuf.size() - c.rpos;
        if (avail == 0) {
            if (!fill(c)) {
                if (c.read_failed) unhandled(failure::read_failed, channel, c.path);
                break;
            }
            continue;
        }
        std::size_t take = std::min(avail, n - got);
        std::memcpy(out + got, c.rbuf.data() + c.rpos, take);
        c.rpos += take;
        got += take;
    }
    return got;
}

bool& blocked_started(int channel) { return use(channel).blocked_started; }
std::int64_t& blocked_records(int channel) { return use(channel).records; }

}  // namespace rec
