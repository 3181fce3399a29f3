// QUADRIX's print-file scanners: a whole run whose control file names the
// input as both print files, so that the scan of both and the three reports
// and the listings written from what it kept all meet the input.
#include <cstdint>
#include <fstream>

#include "fuzz_support.hpp"
#include "quadrix/conventions.hpp"
#include "quadrix/quadrix.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool control = [] {
        std::ofstream("fuzz.ctl", std::ios::binary)
            << "&FILES FILEI='print.prn','print.prn' KESTRA='kestra.prn' TRNROUTE='trnroute.prn' /\r\n"
               "&PARMS TITLE='fuzz' /\r\n";
        return true;
    }();
    (void)control;
    fuzz::input_file(data, size, "print.prn");
    fuzz::run({.record = quadrix::CONVENTIONS}, [] { quadrix::main_sequence(); }, {"fuzz.ctl"});
    return 0;
}
