// A stub that takes no input and always returns zero.
int model() { return 0; }
