// Environment, files and folders on POSIX.
