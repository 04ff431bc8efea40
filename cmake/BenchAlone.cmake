# Benchmark files are compiled in batches of eight per program (see tovik_bench
# in Tovik.cmake). A file here is compiled on its own: its file-local helpers
# clash with another benchmark file's of the same program.
set(TOVIK_BENCH_ALONE
)
