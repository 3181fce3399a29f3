// Writes the benchmark region of QUADRIX into a folder: a control file and a
// peak and an off-peak assignment print file, each holding every section at
// its table limit (49 line rows, 49 rows of each of three user classes, 50
// line blocks of 400 node rows) inside the clutter of an assignment print:
// page headers, iteration logs, matrix dumps, long lines.
//
//   quadrix_region FOLDER [MEGABYTES]   (both files together; default 300)
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes CRLF lines through a 1 MiB buffer and counts the bytes it has written, which lets Clutter
// fill a file to a given size. A file that cannot be opened ends the program with 1.
class Print {
public:
    explicit Print(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {
        if (!f_) {
            std::perror(path.c_str());
            std::exit(1);
        }
        std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
    }
    ~Print() { std::fclose(f_); }
    Print(const Print&) = delete;
    Print& operator=(const Print&) = delete;

    void line(const char* text) {
        std::fputs(text, f_);
        std::fputs("\r\n", f_);
        // The count adds the text and its two-byte CRLF whether or not fputs succeeded.
        bytes_ += std::char_traits<char>::length(text) + 2;
    }
    // Lines longer than 511 characters are cut short by snprintf.
    template <class... A> void format(const char* fmt, A... a) {
        char buf[512];
        std::snprintf(buf, sizeof buf, fmt, a...);
        line(buf);
    }
    long long bytes() const { return bytes_; }

private:
    std::FILE* f_;
    long long bytes_ = 0;
};

// A figure with thousands separators, two decimals (not negative).
std::string figure(long long hundredths) {
    char buf[40];
    // The text is built right to left from the buffer's end. The largest long long needs 25
    // characters, which fits in 40.
    int at = 40;
    buf[--at] = static_cast<char>('0' + hundredths % 10);
    buf[--at] = static_cast<char>('0' + hundredths / 10 % 10);
    buf[--at] = '.';
    long long whole = hundredths / 100;
    int digits = 0;
    // The do-while writes at least one whole digit, so 0 becomes "0.00". A comma goes before every
    // group of three digits: 123456789 gives "1,234,567.89".
    do {
        if (digits > 0 && digits % 3 == 0) buf[--at] = ',';
        buf[--at] = static_cast<char>('0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole > 0);
    return std::string(buf + at, static_cast<std::size_t>(40 - at));
}

// page and n persist across write calls, so page numbers and the seven-line pattern carry on
// through the whole file.
struct Clutter {
    long long page = 0;
    long long n = 0;
    const char* period;
    // About `bytes` of what an assignment print holds between its reports,
    // starting on a new page.
    void write(Print& p, long long bytes) {
        const long long until = p.bytes() + bytes;
        bool new_page = true;
        // new_page forces at least one page header even when bytes is zero or negative, as in the
        // last call once the reports have passed the target.
        while (new_page || p.bytes() < until) {
            // Besides the first line of each call, a new page begins every 60 clutter lines.
            if (new_page || n % 60 == 0) {
                new_page = false;
                p.format("\f%-44sPage %5lld  %s Transit Assignment", "PUBTRANS  (v.06/14/2019 [6.4.2])", ++page,
                         period);
                p.line("");
                p.line("GORVET              Thu Mar 14 08:12:41 2024");
                p.line("");
            }
            switch (n % 7) {
            case 0:
                p.format(" Iteration %4lld  Line %5lld  Node %6lld  Volume %12s  Crowding factor %6.3f", n % 30,
                         n % 4000, 10000 + n % 90000, figure(n * 37 % 100000000).c_str(), 1.0 + double(n % 500) / 1000);
                break;
            case 1:
                p.format("%7lld%12s%12s%12s%12s%12s%12s%12s", n % 5000, figure(n % 99999).c_str(),
                         figure(n * 3 % 99999).c_str(), figure(n * 7 % 99999).c_str(), figure(n * 11 % 99999).c_str(),
                         figure(n * 13 % 99999).c_str(), figure(n * 17 % 99999).c_str(),
                         figure(n * 19 % 99999).c_str());
                break;
            case 2:
                p.line("");
                break;
            case 3:
                p.format("  Zone %5lld to zone %5lld: walk %6.2f  wait %6.2f  ride %7.2f  transfers %lld", n % 3000,
                         n * 7 % 3000, double(n % 1000) / 100, double(n % 700) / 100, double(n % 9000) / 100, n % 4);
                break;
            case 4:
                p.format("Total trips loaded so far %12s", figure(n * 101 % 1000000000).c_str());
                break;
            case 5:
                p.line("  ---------------------------------------------------------------------------------------");
                break;
            default:
                p.format("W(%lld): Link %lld-%lld has no headway in period %s; the default of 60 minutes applies to "
                         "every line that uses it",
                         n % 900, n % 20000, n % 20011, period);
                break;
            }
            ++n;
        }
    }
};

void line_row(Print& p, int k, long long pass) {
    char name[16];
    std::snprintf(name, sizeof name, "LINE-%03d", k);
    const int mode = 1 + (k * 37) % 200;
    p.format("%-14s%4d%4d%4d   %9.2f%9.2f%11s%11s%8s", name, mode, 1 + k % 9, 5 + k % 40, 3.5 + k * 0.75,
             12.0 + k * 1.5, figure(pass).c_str(), figure(pass * 7).c_str(), figure(pass / 3).c_str());
}

void line_section(Print& p, const char* title, long long scale) {
    p.format("REPORT LINES  UserClass=%s", title);
    p.line("Name          Mode  Op Stp        Dist      Time       Pass   PassDist  PassHr");
    p.line("                                 (mi)     (min)");
    p.line("-----------------------------------------------------------------------------");
    // For k = 1 at scale 2, pass is 2 × (1000 + 8713) = 19426 hundredths, shown as "194.26".
    // PassDist is 7 times pass and PassHr a third of it.
    for (int k = 1; k <= 49; ++k) line_row(p, k, scale * (1000 + k * 8713 % 400000));
    p.line("Total");
}

// The file holds, in order: clutter, a return-code line, one line section for each user class and
// the total (each after clutter), the transfer matrix, then the line volume blocks. Final clutter
// tops it up to about `bytes`.
void print_file(const std::string& path, const char* period, int scale, long long bytes) {
    Print p(path);
    Clutter c{0, 0, period};
    // Seven chunks of clutter are written before the final fill, which takes whatever `bytes` has
    // left after the reports.
    const long long chunk = bytes / 8;
    c.write(p, chunk);
    p.format("%-17sReturnCode = 0  Elapsed Time = 00:00:12", "PUBTRANS");
    for (const char* uc : {"1", "2", "3", "Total"}) {
        c.write(p, chunk);
        line_section(p, uc, scale);
    }
    c.write(p, chunk);
    p.line("REPORT  XFERSUM=UserClass=Total  Transfers between modes");
    for (int m = 1; m <= 200; ++m) {
        char row[1024];
        int at = std::snprintf(row, sizeof row, "%5d", m);
        // Each row is 5 + 20 × 8 = 165 characters, well within the 1024-byte row.
        for (int j = 0; j < 20; ++j) at += std::snprintf(row + at, sizeof row - static_cast<std::size_t>(at), "%8d", (m * 31 + j * 17) % 5000);
        p.line(row);
    }
    p.line("MODE names:  1=Local bus  2=Express bus  3=Light rail");
    p.line("OPERATOR names:  1=City transit  2=Regional rail");
    c.write(p, chunk);
    p.line("REPORT LINEVOLS  UserClass=Total");
    p.line("");
    p.line("   Node       Board      Alight      Volume");
    p.line("  -----  ----------  ----------  ----------");
    p.line("");
    // Node numbers run 10000 + b*400 + n, so the blocks follow on without overlap: block 1 holds
    // 10401 to 10800 and block 2 starts at 10801.
    for (int b = 1; b <= 50; ++b) {
        p.format("LINE-%03d        (line)", b);
        p.line("");
        for (int n = 1; n <= 400; ++n) {
            // The long literal keeps n*7919 and n*104729 out of int overflow; the results are
            // hundredths scaled by the period.
            const long long on = scale * (n * 7919L % 250000);
            const long long off = scale * (n * 104729L % 250000);
            p.format("%7d%12s%12s%12s", 10000 + b * 400 + n, figure(on).c_str(), figure(off).c_str(),
                     figure(on * 5 + off).c_str());
        }
        p.line("");
    }
    // If the reports already exceed `bytes`, this writes only one page header.
    c.write(p, bytes - p.bytes());
    p.format("%-17sReturnCode = 0  Elapsed Time = 00:41:07", "PUBTRANS");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quadrix_region FOLDER [MEGABYTES]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 300;
    // Each of the two files gets half the total: the default 300 gives 157286400 bytes each.
    const long long each = megabytes * 1024 * 1024 / 2;
    // The peak file uses scale 2, so its passenger and node figures are double the midday ones.
    print_file(dir + "/pk.prn", "AM Peak", 2, each);
    print_file(dir + "/op.prn", "Midday", 1, each);
    // If the control file cannot be opened, the run returns 1 after both print files have already
    // been written.
    std::FILE* ctl = std::fopen((dir + "/quadrix.ctl").c_str(), "wb");
    if (!ctl) return 1;
    std::fputs("&FILES FILEI='pk.prn','op.prn' KESTRA='linesum.rpt' TRNROUTE='nodevols.rpt' /\r\n"
               "&PARMS TITLE='Benchmark region: every section at its table limit' /\r\n",
               ctl);
    std::fclose(ctl);
    return 0;
}
