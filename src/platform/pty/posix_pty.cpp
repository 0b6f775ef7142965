// Pseudo-terminals on POSIX.
