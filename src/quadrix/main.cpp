#include "quadrix/quadrix.hpp"
#include "record/channel.hpp"

int main(int argc, char** argv) { return rec::run(rec::Program::Quadrix, argc, argv, &quadrix::main_sequence); }
