/*
 * Hands the command line to cliMain, whose result becomes the exit status.
 */
#include "cli/CliMain.h"

int main(int argc, char** argv) {
    return trelvo::cli::cliMain(argc, argv);
}
