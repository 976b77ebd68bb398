# Runs one fuzzer for a fixed number of runs over a scratch copy of its seeds.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(EXISTS ${SEEDS})
  file(GLOB seeds ${SEEDS}/*)
  if(seeds)
    file(COPY ${seeds} DESTINATION ${WORK})
  endif()
endif()
# Findings go into the scratch folder, never into the folder it was started from.
execute_process(COMMAND ${FUZZER} -artifact_prefix=${WORK}/ -runs=${RUNS} -max_len=65536 -timeout=10 -rss_limit_mb=2048 ${WORK}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed: ${rc}")
endif()
