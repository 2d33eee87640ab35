/* A program that does nothing: only its version resource matters. */
int wmain(void) { return 0; }
