#!/usr/bin/env bash
# jobs.sh - the number of jobs the scripts run at once:  jobs=$(bash scripts/jobs.sh)
# As many as the cores this process may use (nproc, which follows taskset),
# no more than the available memory holds at JOB_MIB MiB a job, and at least
# one.  JOBS in the environment, a positive whole number, is taken as it is:
# test.sh works the count out once and hands it to its stages.
set -euo pipefail

# The largest compile (a test file of the sanitizer build) peaks at about
# 180 MiB and the largest native test program under 100 MiB; twice the
# compile and more leaves room for a link or a wine process beside it.
JOB_MIB=512

if [ -n "${JOBS:-}" ]; then
  [[ $JOBS =~ ^[1-9][0-9]*$ ]] || { echo "jobs: JOBS must be a positive whole number, not '$JOBS'" >&2; exit 1; }
  echo "$JOBS"
  exit 0
fi
cores=$(nproc)
# MemAvailable: what can be had without swapping, in KiB.
mib=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo 2>/dev/null || true)
jobs=$cores
if [ -n "$mib" ] && ((mib / JOB_MIB < jobs)); then jobs=$((mib / JOB_MIB)); fi
((jobs >= 1)) || jobs=1
echo "$jobs"
