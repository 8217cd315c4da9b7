# Shared set-up of the run and test scripts (sourced).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1
# Precompiled headers are cached only with these two relaxations (the compiler is given the
# header by -include, so the cache sees every use of it).
export CCACHE_SLOPPINESS="pch_defines,time_macros"
# The build and test job count: the caller's JOBS, else every core.
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
