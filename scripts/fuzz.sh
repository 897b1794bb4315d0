#!/usr/bin/env bash
# Runs each fuzz target of the fuzz build (scripts/build.sh fuzz) for
# SECONDS_PER_TARGET seconds (default 20), one after another. Each starts
# from a fresh working copy of its seed corpus (tests/fuzz/corpus/<target>)
# under build/fuzz/run/<target>, so the committed corpus never grows; the
# rebuild runs a second time from tests/fuzz/corpus/compound_rebuild_large,
# files of a few MiB.
# First it runs the reproducers kept in tests/fuzz/regressions/<target>
# once each, whole (however long), under the same limits.
# An input that crashes, breaks a check, runs longer than the time-out or
# takes more memory than the limits is a finding: the script says where
# libFuzzer wrote it and exits non-zero.
#
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-20}
case $seconds in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET]" >&2; exit 2 ;;
esac

build=build/fuzz
# Per input: far beyond what any input of these sizes takes, even on a
# busy machine, so that only a loop without end or a blow-up trips it.
timeout=10
# The process, and any one allocation: the targets' inputs are at most a
# few MiB, and the engine holds a few bytes a sector beside them.
rss_mb=2048
malloc_mb=256

# target, the longest input, and the seed corpus when it is not the
# target's own: a few dozen sectors for the engine (the header repair's
# input has its control byte first), and for the rebuild also files of a
# few MiB, the crafted shapes that make its search work hardest.
targets=(
  "header_repair 24577"
  "compound_rebuild 24576"
  "compound_rebuild 4194304 compound_rebuild_large"
  "names 4096"
  "word_text 16384"
)

status=0
for entry in "${targets[@]}"; do
  read -r name max_len corpus <<<"$entry"
  corpus=${corpus:-$name}
  program=$build/tests/fuzz/fuzz_$name
  if [ ! -x "$program" ]; then
    echo "$program is missing: build it with scripts/build.sh fuzz" >&2
    exit 2
  fi
  run=$build/run/$corpus
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  cp tests/fuzz/corpus/"$corpus"/* "$run/corpus/"
  limits=(-timeout="$timeout" -rss_limit_mb="$rss_mb" -malloc_limit_mb="$malloc_mb"
          -artifact_prefix="$run/artifacts/")

  # Files given one by one run whole; in a corpus folder libFuzzer would
  # cut them to -max_len.
  # (once for a target, with its own corpus)
  regressions=(tests/fuzz/regressions/"$name"/*)
  if [ "$corpus" = "$name" ] && [ -f "${regressions[0]}" ]; then
    if ! "$program" "${limits[@]}" "${regressions[@]}" >"$run/regressions.log" 2>&1; then
      status=1
      echo "$name: FINDING in the kept reproducers; the log is $run/regressions.log"
      grep -E '^(==[0-9]+== ?ERROR|SUMMARY|fuzz check failed|.*runtime error)' "$run/regressions.log" | head -n 5
      sed -n 's/^Running: /  reproducer: /p' "$run/regressions.log" | tail -n 1
      continue
    fi
    echo "$name: ${#regressions[@]} kept reproducer(s) pass"
  fi

  "$program" "${limits[@]}" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
    "$run/corpus" >"$run/log" 2>&1
  rc=$?

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log" | tail -n 1)
  figures=$(grep -E '^#[0-9]+' "$run/log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+')
  echo "$corpus: ${executions:-?} executions, ${figures:-no figures}"
  if [ $rc -ne 0 ]; then
    status=1
    echo "$corpus: FINDING (exit status $rc); the log is $run/log"
    grep -E '^(==[0-9]+== ?ERROR|SUMMARY|fuzz check failed|.*runtime error)' "$run/log" | head -n 5
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$run/log" | tail -n 1)
    if [ -n "$reproducer" ]; then
      echo "$corpus: reproducer: $reproducer"
      echo "  run it again: $program $reproducer"
      echo "  keep it as a regression case: cp $reproducer tests/fuzz/regressions/$name/"
    fi
  fi
done
exit $status
