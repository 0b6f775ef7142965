// The process entry: everything the host does starts in the run sequence.
#include "lib/run/process_entry.h"

int main(int argc, char** argv) { return paneloom::lib::run::process_entry(argc, argv); }
