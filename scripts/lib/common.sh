# shellcheck shell=bash
# Shared by every script in scripts/; sourced from the repository's top
# folder after `set -euo pipefail`, with the script's own arguments:
#   source scripts/lib/common.sh "$@"
# - -h or --help as the first argument prints the script's head comment,
#   its "Usage:" line first, and ends the script with status 0 before it
#   does anything else.
# - JOBS, the one setting for parallel jobs of every script (builds, CTest,
#   fuzzing), defaults to the number of processors unless the script set a
#   default of its own before; it must be a whole number above 0.
# Defines
#   require_build DIR [tests|fuzzers]
#          ends the script with status 2 and a message that names DIR and
#          says how to make it, when DIR holds no configured build; with
#          "tests", also when DIR was configured without the tests; with
#          "fuzzers", when DIR is not a build of the fuzz targets.
# The script as named from the top folder.
case $0 in
  */promo/*) SCRIPT="scripts/promo/${0##*/}" ;;
  *) SCRIPT="scripts/${0##*/}" ;;
esac

if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  # The comment lines at the top of the script, after the #! line.
  head_comment=$(sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$(dirname "${BASH_SOURCE[0]}")/../../$SCRIPT")
  grep -m1 '^Usage:' <<< "$head_comment" || echo "Usage: bash $SCRIPT"
  grep -v '^Usage:' <<< "$head_comment" || true
  exit 0
fi

JOBS=${JOBS:-$(nproc)}
case $JOBS in
  '' | *[!0-9]* | 0)
    echo "$SCRIPT: JOBS must be a whole number above 0, not '$JOBS'" >&2
    exit 2
    ;;
esac

require_build() {
  local dir=$1 need=${2:-}
  if [ "$need" = fuzzers ]; then
    if ! grep -qs '^LF_BUILD_FUZZERS:BOOL=ON$' "$dir/CMakeCache.txt"; then
      {
        echo "$SCRIPT: there is no build of the fuzz targets in $dir/."
        echo "Make it (clang), then run this script again:"
        echo "  cmake -S . -B $dir -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \\"
        echo "    -DLF_BUILD_TESTS=OFF -DLF_BUILD_FUZZERS=ON && cmake --build $dir -j $JOBS --target lf_fuzzers"
      } >&2
      exit 2
    fi
    return 0
  fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    {
      echo "$SCRIPT: there is no build in $dir/ (no CMakeCache.txt)."
      echo "Make it, then run this script again:"
      echo "  bash scripts/test.sh $dir        # builds everything and runs the tests"
      echo "or only configure it (this script builds what it needs):"
      echo "  cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo"
      if [ -z "$need" ]; then
        echo "or name another build folder, e.g. the one bash scripts/play.sh makes:"
        echo "  bash $SCRIPT build-release"
      fi
    } >&2
    exit 2
  fi
  if [ "$need" = tests ] && grep -q '^LF_BUILD_TESTS:BOOL=OFF$' "$dir/CMakeCache.txt"; then
    {
      echo "$SCRIPT: the build in $dir/ has no tests (LF_BUILD_TESTS=OFF), which this script needs."
      echo "Use a build with them, e.g. the one bash scripts/test.sh makes in build/:"
      echo "  bash $SCRIPT build"
    } >&2
    exit 2
  fi
}
