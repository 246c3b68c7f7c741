# Libraries each benchmark links, by the NAME in bench_NAME.cpp.
