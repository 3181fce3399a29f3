#include "pivane.hpp"
#include "record/channel.hpp"

int main(int argc, char** argv) { return rec::run(rec::Program::Pivane, argc, argv, &pivane::main_sequence); }
