/*
 * Runs PELIMARD's main sequence under its conventions through common::run, whose result becomes
 * the exit status.
 */
#include "pelimard/conventions.hpp"
#include "pelimard/pelimard.hpp"

int main(int argc, char** argv) {
    return common::run(pelimard::CONVENTIONS, argc, argv, &pelimard::main_sequence);
}
