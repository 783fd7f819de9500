// Scan engine library.
