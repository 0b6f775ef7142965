// A library needs a source; only the precompiled header is wanted from these targets.
