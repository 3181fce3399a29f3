#include "record/channel.hpp"
#include "vexlorn.hpp"

int main(int argc, char** argv) { return rec::run(rec::Program::Vexlorn, argc, argv, &vexlorn::main_sequence); }
