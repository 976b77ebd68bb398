# Runs one fuzzer over a scratch copy of its seeds: every seed is replayed,
# then RUNS new inputs are tried (with the target's dictionary, when
# tests/fuzz/dict/ has one).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(seedcount 0)
if(EXISTS ${SEEDS})
  file(GLOB seeds ${SEEDS}/*)
  if(seeds)
    file(COPY ${seeds} DESTINATION ${WORK})
    list(LENGTH seeds seedcount)
  endif()
endif()
math(EXPR total "${RUNS} + ${seedcount}")
get_filename_component(target ${SEEDS} NAME)
get_filename_component(dict ${SEEDS}/../../dict/${target}.dict ABSOLUTE)
set(dictarg)
if(EXISTS ${dict})
  set(dictarg -dict=${dict})
endif()
# A 64 MB quarantine still holds far more than one input frees, so a use
# after free within an input is caught; the default 256 MB keeps the
# allocator touching fresh pages for thousands of inputs.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:quarantine_size_mb=64")
# Findings go into the scratch folder, never into the folder it was started from.
# The time-out catches hangs; a sanitizer build on a machine loaded many times
# over can take several seconds for one large input.
# The entropic schedule's per-feature bookkeeping took half of the CPU of the
# targets that draw whole screens per input; a short fixed run gains little
# from it, so the inputs are chosen by the plain schedule.
# Leaks are found once, as the run ends: LeakSanitizer's check at exit sees
# what every input left unreachable, and fails the run. libFuzzer's own check
# after each input that ends with more allocations than frees runs that input
# a second time and scans the whole heap, for up to a thousand inputs; the
# target that keeps its views across inputs (fuzz_realtime) spent a fifth of
# its CPU on it.
execute_process(COMMAND ${FUZZER} -artifact_prefix=${WORK}/ -runs=${total} -entropic=0 -max_len=65536 -timeout=60 -rss_limit_mb=2048
                        -detect_leaks=0 ${dictarg} ${WORK}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed: ${rc}")
endif()
