/*
 * Hands VEXLORN's conventions, the arguments and main_sequence to rec::run.
 */
#include "conventions.hpp"
#include "vexlorn.hpp"

int main(int argc, char** argv) { return rec::run(vexlorn::CONVENTIONS, argc, argv, &vexlorn::main_sequence); }
