#pragma once

// Where the panel's answers to its command line (--help, --version, a bad value) go: its standard
// output and error when it has them (a terminal, a pipe, a file), or, on Windows, where a program
// without a console has none, the console of the program that started it, attached to here.
// False when there is none (a shortcut started it): the answer is then shown in a box.
bool attachToConsole();
