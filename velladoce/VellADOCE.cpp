// Database access library.
