// The state behind the channels: one table of open channels and the
// console, shared by the files of the record layer that implement channel.hpp.
// Nothing outside src/record/ includes it.
#pragma once

#include <sys/stat.h>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "channel.hpp"

namespace rec::detail {

constexpr std::size_t READ_CHUNK = 1 << 20;   // bytes asked of the system per read, at most
constexpr std::size_t FIRST_CHUNK = 1 << 14;  // the first read of a channel: small files stay cheap
constexpr std::size_t WRITE_FLUSH = 1 << 18;  // buffered bytes that trigger a write

struct Chan {
    int number = 0;
    int fd = -1;
    bool own_fd = true;       // the console's descriptors are not closed
    // A pipe (a named one, or one reached through /dev/fd): held by its name
    // alone until the first read opens its reading end, or the first records
    // written out its writing end.
    bool pipe = false;
    std::string path;         // full path, for diagnostics
    Form form = Form::Text;
    bool temporary = false;
    // reading
    std::string rbuf;         // bytes read and not yet consumed start at rpos
    std::size_t rpos = 0;
    std::size_t chunk = FIRST_CHUNK;  // grows to READ_CHUNK while reads come back full
    bool at_eof = false;
    bool read_failed = false;  // the system refused a read: no end of file to report
    std::int64_t lines = 0;   // lines read since the open or the last rewind
    std::string pending;      // the rest of a line kept for a resumed read
    bool has_pending = false;
    // writing
    std::string wbuf;
    std::vector<std::size_t> ends;  // where each record in wbuf ends (after its line end)
    bool cut_pending = true;  // the next records written out cut the file after them
    bool touched = false;     // the run has changed the file: emptied it or written to it
    bool empty_pending = false;  // opened to start empty: emptied before its first statement
    std::string created;      // the file the open created, through any link; empty: it existed
    bool blocked_started = false;
    std::int64_t records = 0;  // records begun on a blocked file since the open or the last rewind
    bool write_failed = false;
    // A scratch file rewritten from an input: where its records came from.
    bool rewritten = false;
    int input = 0;
    std::string input_path;
    std::span<const std::int64_t> input_lines;
    std::span<const KeySpelling> input_keys;
    // Opened with Start::Replace: the file written beside the one it
    // replaces (empty once it took its place), and the file it replaces.
    std::string beside;
    std::string replaces;
};

struct State {
    Conventions conv;
    std::vector<std::string> args;
    std::size_t next_arg = 0;  // the next argument a blank name may take
    std::map<int, std::unique_ptr<Chan>> chans;
    Chan console_out;
    Chan console_in;
    // A console with carriage control: nothing has been shown yet in this
    // run; a line written by the placement rule still waits for the LF that
    // moves past it.
    bool console_first_line = true;
    bool console_row_held = false;
    LastFailure last;
    // A standard stream that is a pipe whose reader has gone ends the run by
    // the signal of a closed pipe, as when the run started it would have:
    // once that happened (pipe_closed) the run says nothing more, ends as a
    // failed write ends it, and then by the signal.
    bool pipe_signal_ends = false;
    bool pipe_closed = false;
    // The pipes (device, inode) that a channel of the run has opened for
    // writing: a reader was there then.
    std::set<std::pair<dev_t, ino_t>> pipes_written;
    FieldAt field;  // the field of the last read statement that did not convert
    // The names the blank-name rule gave, by channel, and whether each was
    // typed on the console (otherwise it is a command-line argument).
    struct Given {
        std::string name;
        bool typed = false;
    };
    std::map<int, Given> blank_names;
    State() {
        console_out.fd = 1; console_out.own_fd = false; console_out.path = "(console)";
        console_in.fd = 0; console_in.own_fd = false; console_in.path = "(console)";
        console_out.cut_pending = false;
    }
};

// Whether the descriptor was opened for reading only.
bool read_only(int fd);
// Whether two files' status describes one file.
inline bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
// Makes the file `real` names (through a symbolic link to a file not there
// yet, that file) and opens it for reading and writing; `made` receives its
// full path.  -1, with errno, where it exists or cannot be made.
int make_file(const std::string& real, std::string& made);

inline State& st() {
    static State s;
    return s;
}

// ---- pipes (channel_pipe.cpp) ---------------------------------------------------
// Opens an existing file `real` with `flags`; a pipe by its name alone,
// without waiting for a writer or a reader.
int open_file(const std::string& real, int flags);
bool is_pipe(int fd);
// Opens the end of the channel's pipe that `mode` (O_RDONLY, O_WRONLY) takes,
// once; false where it cannot be had.
bool pipe_end(Chan& c, int mode);
void close_fd(Chan& c);
// A write to a standard stream failed: notes a pipe whose reader has gone.
void closed_pipe();

// ---- low-level I/O (channel_io.cpp) -----------------------------------------
// Cuts a regular file to `length` bytes; anything else has nothing to cut.
bool cut_back(int fd, off_t length);
// Writes n bytes; `done` counts those the system took, also on failure.
bool write_all(int fd, const char* p, std::size_t n, std::size_t& done);
bool write_all(int fd, const char* p, std::size_t n);
// Writes the channel's buffered bytes; false when the system refuses them.
bool flush_chan(Chan& c);
void flush_or_fail(Chan& c);
void flush_console();
void flush_console_quietly();
// Reads more bytes into the buffer; false at the end of the file.
bool fill(Chan& c);
void drop_read_buffer(Chan& c);
void switch_to_writing(Chan& c);
void switch_to_reading(Chan& c);
// One line from standard input for the blank-name prompt; false at its end.
bool console_line(std::string& out);
void console_raw(std::string_view bytes);

// ---- records (channel_records.cpp) -------------------------------------------------
// Drops a UTF-8 byte order mark from `line`, just read on `c`, where the line
// starts the file.
void pass_byte_order_mark(const Chan& c, std::string_view& line);

// ---- names (channel_names.cpp) --------------------------------------------------
// A blank name, named by the asking rule; a file the run claimed is checked
// before it is opened.
std::string asked_blank_name(int channel);
// Where `name` came from when the blank-name rule gave it for `channel`.
std::string blank_name_place(int channel, const std::string& name);

// ---- failures (channel_failures.cpp) --------------------------------------------
[[noreturn]] void unhandled_at(LastFailure f);
Chan* chan_or_console(int channel);

// ---- stops (channel_stops.cpp) ----------------------------------------------------
void error_line(std::string_view text);
void console_stop_line(std::string_view text);

// ---- opening and closing (channel_open.cpp) -------------------------------------
Chan* find_chan(int channel);
void close_chan(Chan& c, bool report);
// The channel for a statement: an unopened channel opens "fort.N".
Chan& use(int channel);

// ---- files written beside the one they replace (channel_beside.cpp) -------------
// Open with Start::Replace (`follow`: through a symbolic link) or
// Start::ReplaceName.
int open_beside(int channel, std::string_view given, Way way, Form form, Ask ask, bool follow);
// Writes out the channel's records and puts the file written beside in the
// place of the one it replaces; false (and the channel's write failed) when
// it is not whole.
bool put_in_place(Chan& c);
// Writes out the records of a channel being closed; its file written beside
// then waits, whole, until every other output of the run is written out
// (put_waiting_in_place), so that a run that fails before leaves the file it
// replaces as it was.  False when the records could not be written out.
bool wait_in_place(Chan& c);
// Puts every waiting file in its place; a rename the system refuses ends the
// run (failure 38).
void put_waiting_in_place();
// Removes a file written beside that did not take its place, and every one
// still waiting (the end of a run).
void drop_beside(Chan& c);
void drop_waiting();

}  // namespace rec::detail
