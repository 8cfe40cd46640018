// Compiles the headers the test programs share; it holds nothing itself.
