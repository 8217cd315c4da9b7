# Shared set-up of the run and test scripts (sourced).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$ROOT"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_NOHASHDIR=1
# The files that use a precompiled header are cached with this relaxation (the compiler is
# given the header by -include, and the cache hashes the precompiled file itself). The
# precompiled headers are not cached: the cache once handed back a stale one after a list of
# the game's functions had changed, and each takes only seconds to make.
export CCACHE_SLOPPINESS="time_macros"
# The build and test job count: the caller's JOBS, else every core.
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
