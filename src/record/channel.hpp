// Numbered channels, statuses and stopping.
//
// Every file a program uses is reached through a small channel number; the
// console is the channel CONSOLE.  A file operation yields a status (0 done,
// -1 end of file, a positive failure number otherwise).  Each statement says
// whether it asks for the full status, for end of file only, or for nothing;
// a failure that the statement does not ask for ends the run with a
// diagnostic on the error stream.
//
// A run ends by throwing RunEnd, which `run` catches: every channel is then
// flushed and closed, temporary files are gone, and the exit status is set.
// Any other exception that escapes a program's body ends the run the same
// way, as an internal fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rec {

constexpr int CONSOLE = -1;  // standard output for writing, standard input for reading

enum class Way : std::uint8_t { Existing, OpenOrCreate, Temporary };
// Form::Text names the text form; it lives in the enum's own scope.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class Form : std::uint8_t { Text, Blocked, Stream };
#pragma GCC diagnostic pop
enum class Ask : std::uint8_t { Full, EndOnly, Nothing };
// Keep: the old contents stay until the first records written are written out
// of the channel's buffer, which cuts the file after them.  Empty: the file
// is emptied before the first statement on it, its rewind or its close (a
// run refused before then leaves it as it was).  Replace: the records go to a
// new file made beside the file named, in its directory (through a symbolic
// link: beside the file it leads to), which takes that file's place, under
// its name and with its permissions, only once every record is written: at
// close_quietly, or, for a channel ended by close, at the next flush_all,
// once every other output of the run is written out too; until then, and at
// any other end of the run, the file named is as it was.  A device, a pipe,
// a file the run may only read, or one in whose directory no file can be
// made is written where it is, as with Keep, and so is a file of several
// names (hard links) or of another owner that the run cannot give the new
// file.  ReplaceName: the same, but a symbolic link of that name that leads
// to a regular file, or to none, is itself replaced by the new file, and the
// file it leads to stays as it was.
enum class Start : std::uint8_t { Keep, Empty, Replace, ReplaceName };

// Failure numbers of the record layer.
namespace failure {
constexpr int end_of_file = -1;
constexpr int access_denied = 9;
constexpr int group_syntax = 17;
constexpr int group_too_many = 18;
constexpr int group_no_key = 19;
constexpr int end_unasked = 24;
constexpr int not_found = 29;
constexpr int open_failed = 30;
constexpr int write_failed = 38;
constexpr int read_failed = 39;   // the system refused a read (a damaged medium)
constexpr int no_device = 42;
constexpr int bad_name = 43;
constexpr int list_token = 59;
constexpr int conversion = 64;
constexpr int internal_overflow = 66;
constexpr int blocked_frame = 605;
constexpr int blocked_short = 620;
// A second numbering of three open failures, for conventions that use it.
constexpr int access_denied_600 = 600;
constexpr int not_found_602 = 602;
constexpr int too_many_files_603 = 603;
}  // namespace failure

// The conventions a program follows in the record layer, handed over when its
// run starts.  A default-constructed set is the plain one: a console without
// carriage control, failure 29 for a blank name, the read-only retry only
// after a refused access, and the numeric stop on the error stream.
struct Conventions {
    // The console has carriage control: the first character of each console
    // line places it ('0' one blank row before, '1' a new page, '+' over the
    // last line, '$' no return at its end, anything else a new row), and the
    // lines of a stop are shown as console lines.
    bool console_carriage_control = false;
    // A blank file name takes the next command-line argument not yet taken,
    // then is asked for on the console ("File name missing or blank - please
    // enter file name", "UNIT n? ").  Otherwise it is a missing file.
    bool blank_name_asks = false;
    // An open refused for any reason but a missing file is retried for
    // reading only, then for writing only.  Otherwise only a refused access
    // is retried, for reading only.
    bool retry_any_refusal = false;
    // Failure numbers of refused opens.
    int missing_file = failure::not_found;
    int too_many_files = failure::open_failed;
    int access_denied = failure::access_denied;
    // The numeric stop writes "Return code N" on the console; otherwise the
    // code's digits go to the error stream.
    bool stop_code_on_console = false;
};

// Short description of a failure number ("file not found", ...).
std::string_view describe_failure(int number);

// Lines that the record layer writes on the console and the error stream end
// with CR LF, as the lines of files do.

// Thrown to end the run; carries the full (32-bit) exit status.
struct RunEnd {
    std::uint32_t status;
};

// The exit status as this platform can carry it (8 bits): statuses below 256
// pass unchanged; an unhandled failure 0xC0000000 + n becomes 128 + n % 128,
// which is never 0 and differs for every failure number of the system.
int exit_code(std::uint32_t status);
constexpr std::uint32_t unhandled_status(int failure_number) {
    return 0xC0000000u + static_cast<std::uint32_t>(failure_number);
}
// An exception that escaped a program's body: a line template handed a value
// of the wrong kind, for one, or memory the system could not give.  No other
// end of a run gives this status.
constexpr std::uint32_t internal_fault_status = 70;

// ---- run-wide settings ----------------------------------------------------

// Sets the conventions of the run and keeps its command line.
// `run` calls it; tests call it directly.
void start(const Conventions& c, int argc, const char* const* argv);
const Conventions& conventions();
int arg_count();                       // arguments after the program name
std::string_view arg(int i);           // 1-based; blank when absent

// Runs `body` as a program's main procedure and returns the process exit code.
// An exception other than RunEnd that escapes `body` ends the run as an
// internal fault: one diagnostic line on the error stream, every channel
// flushed and closed, exit status internal_fault_status.
int run(const Conventions& c, int argc, const char* const* argv, int (*body)());

// Ends every channel: flushes and closes them all, removes temporary files.
// Called at every end of a run; tests call it between cases.
void finish();
// Writes out what every open channel and the console hold; the first that
// cannot take its bytes ends the run (failure 38).  Then the files written
// beside (Start::Replace) of closed channels take their places.  A program
// calls it before it reports a normal end, so that no such report follows
// lost output.
void flush_all();

// ---- stopping ---------------------------------------------------------------

// Numeric stop: the digits go to the error stream, or "Return code N" to the
// console where the conventions say so.  Exit status: the code.
[[noreturn]] void stop(int code);
// A stop with a text: the text is written on the console as one line, shown
// whole on a console with carriage control, after every output has been
// written out (flush_all).
[[noreturn]] void stop_text(std::string_view text, int status = 0);
// An unhandled failure: diagnostic on the error stream, status 0xC0000000 + n.
[[noreturn]] void unhandled(int failure_number, int channel, std::string_view path);

// ---- the last failure, kept for the fatal-error reporter ---------------------

struct LastFailure {
    int number = 0;    // 0: none recorded in this run
    int channel = 0;
    std::string path;  // full path of the file
    // Where in the file: ", line 12, columns 6-10, key ZONESA", ", record 7,
    // field MODE"; empty when the failure is the file's as a whole.
    std::string place;
    // The description, where a program words its own; otherwise the failure
    // number's.
    std::string what;
};
const LastFailure& last_failure();
// "file not found, channel 11, file /full/path" and the place, as the
// diagnostic of an unhandled failure words it.
std::string describe(const LastFailure& f);
// Records a failure that a program found itself in a file's contents, for
// the fatal-error reporter that the program calls next.
void note_failure(const LastFailure& f);

// Records a status of a statement and hands it back when the statement asks
// for it; any other failure is unhandled.  Status 0 passes through.  An
// unhandled conversion failure (17, 18, 19, 59, 64) of a text channel also
// names the line read last, and the key of an Origin of that channel in scope.
int deliver(int status, Ask ask, int channel);
// The same for a statement on a text held in memory: an unhandled conversion
// failure names the file, line or record and key of the innermost Origin in
// scope; any other failure names "(internal record)".
int deliver_internal(int status, Ask ask);

// ---- where a text came from ---------------------------------------------------

// Where the text of a statement came from, for the diagnostic of a failure
// the statement does not ask for: the channel it was read on, its line there
// (or the record of a byte-stream file) and the key or field it was given
// under.  An Origin lives on the stack around the reads of a text taken from
// a file; internal reads and list reads in its scope name it.  Origins nest:
// the innermost counts.  Making one costs a few stores.  The line named is
// the one read last on the channel when the failure comes, so no read of
// that channel belongs inside the scope.
//
//   const rec::Origin at(CH_MAS, "ZONESA");   // the line just read on CH_MAS
//   rec::read_list(value, rec::Ask::Nothing, {zones});
class Origin {
public:
    // The line read last on channel `on`, under `key_name` (none when empty).
    explicit Origin(int on, std::string_view key_name = {}) noexcept : Origin(on, 0, key_name, false, {}, 0, 0) {}
    // The same, for a value under `key_name` with a quoted text that began on
    // the channel's line `quote_line`, before the line read last: a quote
    // left open runs on into the lines after it, so that line is named too.
    Origin(int on, std::string_view key_name, std::int64_t quote_line) noexcept
        : Origin(on, 0, key_name, false, {}, 0, quote_line) {}
    // The line read last on channel `on`, whose fixed-column fields the
    // program names: `field_names[k]` is the name of the k-th variable of the
    // statement.
    Origin(int on, std::span<const std::string_view> field_names) noexcept
        : Origin(on, 0, {}, false, field_names, 0, 0) {}
    // Record `number` of a byte-stream channel `on`, field `field_name`;
    // `declared_records`, when above 0, is the number of records the file's header
    // declares.
    Origin(int on, std::int64_t number, std::string_view field_name, std::int64_t declared_records = 0) noexcept
        : Origin(on, number, field_name, true, {}, declared_records, 0) {}
    ~Origin() { innermost_ = outer_; }
    Origin(const Origin&) = delete;
    Origin& operator=(const Origin&) = delete;

    static const Origin* innermost() noexcept { return innermost_; }
    const Origin* outer() const noexcept { return outer_; }

    const int channel;
    const std::int64_t record;  // with `by_record`; otherwise the channel's line
    const std::string_view key;
    const bool by_record;
    const std::span<const std::string_view> fields;
    const std::int64_t declared;
    const std::int64_t quote;  // the line a quoted text of the value began on (0: none)

private:
    Origin(int on, std::int64_t number, std::string_view name, bool of_record,
           std::span<const std::string_view> field_names, std::int64_t declared_records,
           std::int64_t quote_line) noexcept
        : channel(on), record(number), key(name), by_record(of_record), fields(field_names),
          declared(declared_records), quote(quote_line), outer_(innermost_) {
        innermost_ = this;
    }
    const Origin* const outer_;
    static inline const Origin* innermost_ = nullptr;  // the programs run on one thread
};

// The failing field of a fixed-column read: its columns (1-based) and the
// index of the variable it was read into.  The template reader notes it when
// a field does not convert; every read statement clears it.
struct FieldAt {
    std::size_t first = 0;  // 0: no field noted
    std::size_t last = 0;
    std::size_t var = 0;
};
void note_field(const FieldAt& f);

// ---- rewritten inputs ----------------------------------------------------------

// A key as a program's rewrite writes it, and as its input wrote it.
struct KeySpelling {
    std::string_view rewritten;
    std::string_view input;
};
// The records of the scratch channel `scratch` were rewritten, one by one,
// from the lines of the input file open on channel `input`: `lines[k]` is the
// input line that record k + 1 came from.  A failure of a read on the scratch
// channel then names the input, its line and the key as the input writes it,
// never the scratch file.  `lines` and `keys` must outlive the scratch
// channel; opening the scratch channel again forgets them.
void rewritten_from(int scratch, int input, std::span<const std::int64_t> lines,
                    std::span<const KeySpelling> keys = {});
// The line of the input file that the record read last on a rewritten
// channel came from (0 when none); on any other channel, the number of the
// line read last.
std::int64_t input_line(int channel);

// ---- opening and closing -----------------------------------------------------

// Prepares a name: its first 256 characters, leading blanks dropped, then
// trailing blanks and NULs.
std::string prepare_name(std::string_view name);
// A name given as `given`, of which a program keeps the first `kept`
// characters before it prepares it: empty when the whole name is kept, else
// what cuts it, as a stop words it after the key and its line: "names a file
// of 102 characters: at most 100 are kept".
std::string name_cut(std::string_view given, std::size_t kept);

// Opens `channel` on `name`.  Returns the status when `ask` is Full; otherwise
// a failure ends the run.  A blank name follows the conventions' blank-name
// rule; a failed open of the name that rule gave says where it came from and
// names the key of an Origin of `channel` in scope, the key that gave no name:
//
//   const rec::Origin key(13, "INFILE");
//   rec::open(13, name, rec::Way::Existing);   // "..., file /model/AM, the
//                                              // name from the command line,
//                                              // as key INFILE gives none"
int open(int channel, std::string_view name, Way way = Way::OpenOrCreate,
         Form form = Form::Text, Ask ask = Ask::Nothing, Start start = Start::Keep);
// One output of a step that opens several at once.
struct Output {
    int channel;
    std::string_view name;
};
// Opens the outputs of one step together as text files, created when missing
// and emptied.  Every open is tried before any file is touched: when one of
// them cannot be opened or created, no output of the step has been created,
// emptied or changed (the files this step created are removed again).  Only
// the emptying itself, done last, can fail part way.  Returns the status of
// an open that failed when `ask` is Full, with the index of that output in
// `failed`; otherwise, and for an output that can be opened but not written
// (failure 38, which no statement asks for), a failure ends the run.
int open_together(std::span<const Output> outputs, Ask ask = Ask::Nothing, std::size_t* failed = nullptr);
void close(int channel);
// Closes `channel` as close does, without ending the run when its records
// cannot all be written: false then (a file opened with Start::Replace is
// then as it was).
bool close_quietly(int channel);
// Closes every channel whose file the run has not changed yet: the records
// written to it and still held are dropped, and a file that the run created
// is removed again.  For a stop that must leave every file as it was.
void discard_untouched();
void rewind(int channel);
bool is_open(int channel);
// Existence test: a blank name is replaced by the blank-name rule, in `name`,
// where the conventions ask for one, and the file so named is tested.
// `channel` is the number the console prompt shows for a blank name (the
// channel the file will be opened on).
bool exists(std::string& name, int channel = 0);
Form form_of(int channel);
// The directory temporary files are made in: $TMPDIR, else /tmp.  A failed
// temporary open names it as its file, for a temporary file has no name.
std::string temporary_directory();
// Full path of an open channel's file (empty when closed).
std::string path_of(int channel);
// Lines read on a text channel since it was opened or last rewound: the
// number of the line read last.
std::int64_t lines_read(int channel);

// ---- records -------------------------------------------------------------------

// The next text line of a channel, without its line end.  A line of the single
// byte 0x1A reads as end of file.  `resume` continues the line where the last
// keyword-group read stopped (see keep_rest); otherwise reading starts on the
// next line.  The view stays valid until the next operation on the channel.
int read_line(int channel, Ask ask, std::string_view& line, bool resume = false);
// Keeps the unread rest of the current line for the next resumed read.
void keep_rest(int channel, std::string_view rest);
// Writes one record: the characters as they are, then the line end.
void write_line(int channel, std::string_view text);
// Raw bytes of a blocked or stream file: fills up to n bytes, returns the count.
std::size_t read_bytes(int channel, void* dst, std::size_t n);
// Per-channel state of the blocked form (whether the first byte was checked).
bool& blocked_started(int channel);
// Records begun on a blocked channel since it was opened or last rewound.
std::int64_t& blocked_records(int channel);

}  // namespace rec
