/*
 * Passes QUADRIX's conventions, the command line and main_sequence to rec::run.
 */
#include "quadrix/conventions.hpp"
#include "quadrix/quadrix.hpp"

int main(int argc, char** argv) { return rec::run(quadrix::CONVENTIONS, argc, argv, &quadrix::main_sequence); }
