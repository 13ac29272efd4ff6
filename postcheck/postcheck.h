// The program, whatever the platform: what main does with the command line.
#pragma once

// The platform's entry point calls it: main on POSIX (main_posix.cpp); wmain
// on Windows (main_windows.cpp), which passes the count of the wide command
// line's arguments and only the program's name in argv, the platform
// reading the others from the wide arguments.
int postcheck_main(int argc, char* argv[]);
