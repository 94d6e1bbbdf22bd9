// Sorvane, the hot-folder batch program.
#include "hotfolder/program/sorvane_app.h"

int main(int argc, char** argv) { return RunSorvane(argc, argv); }
