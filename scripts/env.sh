# Shared set-up of the run and test scripts (sourced).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1
# The build and test job count: the caller's JOBS, else every core.
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The test program compiles with a precompiled header: ccache hits on it only with these.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
