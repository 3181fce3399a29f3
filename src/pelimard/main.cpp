#include "pelimard/pelimard.hpp"
#include "record/channel.hpp"

int main(int argc, char** argv) {
    return rec::run(rec::Program::Pelimard, argc, argv, &pelimard::main_sequence);
}
