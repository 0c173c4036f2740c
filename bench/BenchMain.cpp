// Google Benchmark's own main runs every benchmark registered in this folder.
#include <benchmark/benchmark.h>
