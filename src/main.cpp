// The process entry: everything the host does starts in the run sequence.
#include "lib/run/run_host.h"

int main() { paneloom::run_host(); }
