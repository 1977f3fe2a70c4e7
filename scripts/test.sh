#!/usr/bin/env bash
# Builds everything and runs every test, then checks the library the way its users and its
# maintainers rely on, stage by stage, printing each stage's time:
#   release  release build, every test (one process per test case) under the simulated
#            GPU's concurrent executor, then again under its eager and deferred executors
#            (label "executors": all but the tests that pick their executors themselves,
#            such as the fault sweep, which runs once under each);
#   install  install, and a consumer program built against the installed package (CMake,
#            pkg-config), then with pkg-config against an install under another prefix;
#            the man pages too when the docs stage ran;
#   docs     the reference manual (HTML and man pages), any Doxygen warning failing it,
#            or a man page that troff warns about or renders with a line lost; the
#            examples on the routines' pages compiled;
#   asan     tests under AddressSanitizer and UndefinedBehaviorSanitizer;
#   tsan     tests under ThreadSanitizer (label "device": every folder whose tests run
#            device work on the executor's threads).
# Labels come from tests/CMakeLists.txt. Below 4 cores the sanitizer stages keep to a
# selection of them (see below), and only one of the two runs, by turns with the commit.
# They build only the test programs they run. The sanitizer stages fail every
# sweep_stride-th call of the fault sweep rather than every call, starting from an offset
# taken from the commit, so that successive commits cover every failure point;
# VEXA_SWEEP_OFFSET overrides it (to repeat a run). VEXA_CI_STAGES (default "release docs
# install asan tsan", below 4 cores one of asan and tsan) picks stages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# Sanitizer test selections by core count: labels to include and to leave out (regular
# expressions as ctest's -L and -LE take them; "" leaves out nothing). Below 4 cores
# AddressSanitizer keeps to the threaded tests, the fault sweep and one driver folder, and
# ThreadSanitizer to the threaded tests and one folder of the other device tests; each
# folder rotates with the commit over its group (a new folder included), as the sweep's
# offset does.
commit=$(git rev-parse HEAD 2>/dev/null || echo 0)
commit_number=$(( 0x${commit:0:7} ))
if (( jobs >= 4 )); then
  asan_labels=(. "")
  tsan_labels=('^device$' "")
else
  asan_labels=(rotate-drivers "")  # chosen once the build directory knows the folders
  tsan_labels=(rotate-device "")
fi
if (( jobs >= 4 )); then
  sanitizers="asan tsan"
else
  sanitizers=$( (( commit_number % 2 == 0 )) && echo asan || echo tsan )
  echo "below 4 cores one sanitizer stage a commit; this commit's: $sanitizers"
fi
stages=${VEXA_CI_STAGES:-release docs install $sanitizers}
sweep_stride=$(( jobs >= 8 ? 6 : 20 ))
sweep_offset=${VEXA_SWEEP_OFFSET:-$(( commit_number % sweep_stride ))}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cpu_record=$(mktemp)
trap 'rm -f "$cpu_record"' EXIT
cpu_seconds() {  # sets cpu: user + system seconds of this script and its finished children
  times >"$cpu_record"  # in this shell: a subshell would count only itself
  cpu=$(awk '{ for (i = 1; i <= NF; ++i) { split($i, t, /[ms]/); s += 60 * t[1] + t[2] } } END { printf "%d", s }' \
        "$cpu_record")
}

stage() {  # name: runs stage_<name>, printing its wall and CPU time
  local name=$1 start=$SECONDS before
  cpu_seconds
  before=$cpu
  echo "=== stage $name"
  "stage_$name"
  cpu_seconds
  echo "=== stage $name: $((SECONDS - start)) s, CPU $((cpu - before)) s"
}

configure() {  # build dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

run_tests() {  # build dir, extra ctest arguments...; a selection that finds no test fails
  local dir=$1
  shift
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --no-tests=error --timeout 900 "$@")
}

# Every run names its executor, so an inherited GPUSIM_EXECUTOR cannot change it; the
# fault sweep fails every call.
stage_release() {
  configure build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/build/prefix"
  cmake --build build -j "$jobs"
  local -x VEXA_SWEEP_STRIDE=1 VEXA_SWEEP_OFFSET=0
  GPUSIM_EXECUTOR=concurrent run_tests build
  GPUSIM_EXECUTOR=eager run_tests build -L executors
  GPUSIM_EXECUTOR=deferred run_tests build -L executors
}

# The reference manual (HTML and man pages); any Doxygen warning, such as an undocumented
# function or argument, fails it, and so does any troff warning on a man page, or a line
# lost on one (see check_man_pages). The examples on the routines' pages are compiled.
# Runs before install, which then checks the man pages.
stage_docs() {
  configure build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/build/prefix"
  cmake --build build --target docs
  check_man_pages build/docs/man
  compile_examples build/docs/examples
}

# Renders every man page: a troff warning fails, and so does a line of the header's
# documentation missing from the rendered page of its group, of those troff would take for
# control lines if they began a line of a page: the status texts, and lines that open
# (after a list's dash) with a quote or a dot. Doxygen writes double quotes as apostrophes.
check_man_pages() {  # folder holding man3; the pages' .so links are relative to it
  local dir=$1 page warnings group line missing=0
  local -A text=()
  warnings=$(cd "$dir" && for page in man3/*.3; do groff -man -ww -z "$page" 2>&1; done)
  if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    echo "troff warnings on the man pages" >&2
    return 1
  fi
  while IFS=$'\t' read -r group line; do
    # one line per paragraph, spaces collapsed, no hyphenation
    [ -n "${text[$group]+set}" ] ||
      text[$group]=$(cd "$dir" && groff -man -Tascii -P-cbou -rLL=10000n -rHY=0 "man3/$group.3" | tr -s ' ')
    grep -qF -- "$line" <<<"${text[$group]}" || { echo "lost on $group(3): $line" >&2; missing=1; }
  done < <(awk '/\\defgroup / { group = $3 }
                /\/\*\*< *"/ { match($0, /"[^"]*"/); print group "\t" substr($0, RSTART, RLENGTH) }
                /^ \* (- )?[\047".]/ { sub(/^ \* (- )?/, ""); print group "\t" $0 }' include/vexa.h |
           tr '"' "'" | tr -s ' ')
  return $missing
}

# Each @code block of the header, as the body of a C function, compiled against it (C99);
# each main routine's page has one.
compile_examples() {  # folder for the sources
  local dir=$1 name file
  rm -rf "$dir"
  mkdir -p "$dir"
  awk -v dir="$dir" '
    /\\defgroup / { group = $3 }
    /^ \* @endcode/ { print "}" > file; close(file); code = 0; next }
    code { sub(/^ \*( |$)/, ""); print > file; next }
    /^ \* @code/ {
      file = dir "/" group "-" (++count[group]) ".c"
      printf "#include <stdio.h>\n#include \"vexa.h\"\nvoid example(void);\nvoid example(void) {\n" > file
      code = 1
    }' include/vexa.h
  for name in gemm getrf gesv geqrf gels gglse gesvd; do
    [ -f "$dir/vexa_$name-1.c" ] || { echo "no example on the $name page" >&2; return 1; }
  done
  for file in "$dir"/*.c; do
    cc -std=c99 -pedantic -Wall -Wextra -Werror -Iinclude -c "$file" -o "${file%.c}.o"
  done
}

stage_install() {
  local prefix=$PWD/build/prefix
  rm -rf "$prefix" build/consumer
  cmake --install build >/dev/null
  # Once the manual is built (stage docs), every exported function has its man page.
  if [ -d build/docs/man/man3 ]; then
    local f
    for f in $(sed -n 's/^VEXA_API .*[ *]\(vexa[A-Za-z0-9]*\)(.*/\1/p' include/vexa.h) vexa_gesv; do
      [ -f "$prefix/share/man/man3/$f.3" ] || { echo "man page $f.3 not installed" >&2; exit 1; }
    done
    [ -f "$prefix/share/doc/vexa/html/index.html" ] || { echo "HTML manual not installed" >&2; exit 1; }
    # and no macro of the header has one
    for f in $(sed -n 's/^#define \([A-Za-z0-9_]*\).*/\1/p' include/vexa.h); do
      [ ! -f "$prefix/share/man/man3/$f.3" ] || { echo "man page $f.3 installed" >&2; exit 1; }
    done
  fi
  cmake -S examples/consumer -B build/consumer -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build build/consumer
  ./build/consumer/solve_c
  ./build/consumer/solve_cpp
  PKG_CONFIG_PATH="$prefix/lib/pkgconfig" cc -std=c99 -Wall -Wextra -Werror examples/consumer/solve.c \
    $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs vexa gpusim) -lm \
    -Wl,-rpath,"$prefix/lib" -o build/consumer/solve_pkgconfig
  ./build/consumer/solve_pkgconfig
  # Installed under another prefix than the configured one, which is removed first so that
  # nothing can be found there, the package still builds a program through pkg-config.
  local other=$PWD/build/prefix-other
  rm -rf "$other" "$prefix"
  cmake --install build --prefix "$other" >/dev/null
  cc -std=c99 -Wall -Wextra -Werror examples/consumer/solve.c \
    $(PKG_CONFIG_PATH="$other/lib/pkgconfig" pkg-config --cflags --libs vexa gpusim) -lm \
    -Wl,-rpath,"$other/lib" -o build/consumer/solve_pkgconfig_other
  ./build/consumer/solve_pkgconfig_other
}

# The test programs of the folders whose labels (tests/<folder>_labels.cmake in the build
# directory) match the include expression and not the exclude expression.
test_programs() {  # build dir, include, exclude
  local file labels
  for file in "$1"/tests/*_labels.cmake; do
    labels=$(sed -n 's/.*LABELS "\(.*\)").*/\1/p' "$file" | tr ';' '\n')
    if grep -Eq -- "$2" <<<"$labels" && { [ -z "$3" ] || ! grep -Eq -- "$3" <<<"$labels"; }; then
      echo "$(basename "$file" _labels.cmake)_tests"
    fi
  done
}

# Builds with line tables only (enough for the sanitizers' reports, and cheaper to compile
# and link than full debug information), and only the test programs the selection runs.
sanitizer_tests() {  # build dir, sanitizer, include, exclude, extra ctest arguments...
  local dir=$1 sanitizer=$2 include=$3 exclude=$4 programs select
  shift 4
  configure "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DVEXA_SANITIZE="$sanitizer" -DVEXA_BENCH=OFF
  if [[ $include == rotate-* ]]; then
    # the folders that always run, and the group one more is taken from
    local always group=() folders
    case $include in
      rotate-drivers) always='threads|faults' group=('^drivers$' '^(threads|faults)$') ;;
      rotate-device) always='threads' group=('^device$' '^(threads|drivers)$') ;;
    esac
    mapfile -t folders < <(test_programs "$dir" "${group[@]}")
    (( ${#folders[@]} > 0 )) || { echo "no test folder to rotate over for $include" >&2; exit 1; }
    local folder=${folders[commit_number % ${#folders[@]}]%_tests}
    echo "this commit's folder ($include): $folder (of ${folders[*]})"
    include="^($always|$folder)\$"
  fi
  mapfile -t programs < <(test_programs "$dir" "$include" "$exclude")
  (( ${#programs[@]} > 0 )) || { echo "no test folder has labels matching $include" >&2; exit 1; }
  cmake --build "$dir" -j "$jobs" --target "${programs[@]}"
  echo "fault sweep: every ${sweep_stride}th failure point from offset $sweep_offset (commit ${commit:0:7})"
  select=(-L "$include")
  [ -z "$exclude" ] || select+=(-LE "$exclude")
  GPUSIM_EXECUTOR=concurrent VEXA_SWEEP_STRIDE=$sweep_stride VEXA_SWEEP_OFFSET=$sweep_offset \
    run_tests "$dir" "${select[@]}" "$@"
}

stage_asan() {
  ASAN_OPTIONS=detect_leaks=1 sanitizer_tests build-asan address "${asan_labels[@]}"
}

stage_tsan() {
  # LevelOneMatchesHost is left out: its reference call to the host's complex dot with a
  # negative stride reads outside the test's own array (a fault of the host BLAS), which
  # the thread sanitizer's memory layout turns into a crash.
  TSAN_OPTIONS=halt_on_error=1 sanitizer_tests build-tsan thread "${tsan_labels[@]}" -E LevelOneMatchesHost
}

for s in $stages; do
  declare -F "stage_$s" >/dev/null || { echo "unknown stage $s" >&2; exit 2; }
done
for s in $stages; do
  stage "$s"
done
