// The files of a run, checked before it opens, empties or replaces any of
// its outputs.
//
// A slip in a control file can name an input as an output, or one file as
// two outputs; and two runs started at
// once in one working directory would write the same files.  A program hands
// over every file it reads and writes, with where each name was given, once
// the names are known; then
//
// - no output may be an input of the run or another output: the same file on
//   disk counts, whatever the spelling (another letter case, a symbolic or a
//   hard link), and when an output is opened, the file opened is compared
//   again, so that no path form (/proc/self/fd/N, say) puts it on an input;
// - every output is opened (made where it is not there yet, never emptied)
//   and held with an exclusive advisory lock to the end of the run, and every
//   input with a shared one, all taken without waiting and before any output
//   is emptied: a file that another run writes is neither read nor written,
//   and one that another run reads is not written;
// - an output that the run writes and reads back must be a regular file.
//
// A fault ends the run through the program's own stop for it, handed over
// with the files, before any output of the run has been written out: the
// lines already written to an output that still holds its old contents are
// dropped, and one that the run made is removed again, so every file is as
// it was.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rec {

// A file that a run reads or writes, as its control input names it.
struct FileUse {
    // The name as given.  A blank one is named when its channel is opened,
    // by the blank-name rule, and checked then.
    std::string name;
    bool writes = false;  // an output of the run
    // What the file is to the run, as a message names it: the key that gives
    // its name ("OUTFILE", "FILES(2)"), or its kind for a fixed name ("run
    // report", "scratch file").
    std::string what;
    // Where the name is given ("control.ctl, line 11"); empty for a fixed
    // name.  For a blank name, why it is blank ("absent from control.ctl").
    std::string where;
    // The channel it is opened on, for a blank name.
    int channel = 0;
    // An output that may be the input of this `what`: one the run reads whole
    // before it writes the output.
    std::string may_be;
    // An output that the run reads back once written: a regular file only.
    bool reread = false;
};

// The program's stop for a file the run must not write: it reports the
// message and ends the run.
using Refusal = void (*)(std::string_view message);

// Checks the files of a run and holds them, as above.  A second call adds
// its files to those already claimed.
void claim_files(std::span<const FileUse> uses, Refusal refuse);

// Whether `name` denotes, by device and inode and so under any name or link,
// a file of the run: one it claimed as an input, or, with `outputs`, also
// one it claimed as an output or has open on a channel.
bool of_the_run(std::string_view name, bool outputs);

namespace claims {
// For the record layer itself.
// A blank name of a claimed channel, named now on the command line or on
// the console: checked and held like the others.
void named(int channel, const std::string& name, bool on_console);
// The file the check made for an output, opened by name as `real`: a new
// descriptor on it, and the file's full path in `made`; -1 for any other.
int made_for(const std::string& real, std::string& made);
// A file just opened under `name`, before it is emptied: checked again as
// the file it is, and held from now on.
void opened(int fd, const std::string& name);
// Whether the run holds the file open on `fd`.
bool held(int fd);
// Removes `path`, a file the run made, when it is still the empty file that
// the run holds open on `fd`; one that another run opened meanwhile is that
// run's.
void unmake(int fd, const std::string& path);
// Ends every hold, and removes the files made for outputs that no channel
// opened; the end of a run.
void release();
// A name the run cannot use as given (one longer than it keeps): stops the
// run through the program's stop for a file it must not write.
[[noreturn]] void refuse_name(const std::string& message);
}  // namespace claims

}  // namespace rec
