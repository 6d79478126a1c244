#!/usr/bin/env bash
# run-fuzzer.sh TARGET WORK_DIR SEED_DIR SECONDS
# Fuzzes TARGET for SECONDS, reading the seeds and writing new inputs into
# WORK_DIR only. A crash leaves its input in WORK_DIR and fails the run.
set -euo pipefail
target=$1 work=$2 seeds=$3 seconds=$4
mkdir -p "$work"
cd "$work"
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" "$seeds"
