# Shared set-up of the run and test scripts (sourced).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1
# The build and test job count: the caller's JOBS, else every core.
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
