/*
 * Entry point: passes PIVANE's conventions, the command line and its main sequence to common::run,
 * returning its result.
 */
#include "conventions.hpp"
#include "pivane.hpp"

int main(int argc, char** argv) { return common::run(pivane::CONVENTIONS, argc, argv, &pivane::main_sequence); }
