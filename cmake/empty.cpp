// Keeps a program library that has only headers a valid static library.
