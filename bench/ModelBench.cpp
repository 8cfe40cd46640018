// Speed of the song model's operations on large songs.
#include <benchmark/benchmark.h>
