# The job count of builds and test runs, for the scripts that source this:
# CMAKE_BUILD_PARALLEL_LEVEL when set (as cmake --build itself reads it),
# else the number of processors.
orvane_jobs() {
  local jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-}
  if [ -z "$jobs" ]; then
    nproc
  elif [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "$jobs"
  else
    echo "error: CMAKE_BUILD_PARALLEL_LEVEL='$jobs' is not a positive whole number" >&2
    return 2
  fi
}
