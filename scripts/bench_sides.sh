# Sourced by scripts/bench.sh and scripts/same_results.sh: the two sides
# of a comparison. The old side is a commit taken out of git into
# build-bench-base/ (ignored by git), the new side this checkout; each is
# built in its own build-bench/ folder (RelWithDebInfo, the benchmarks on,
# no tests or windows). The build folder sits at the same place in both
# trees, so that ccache serves the objects that did not change (also those
# of the build/ folder: the working directory is left out of the hash).
BENCH_TARGETS=(tavo-calc tavo_bench tavo_data)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1

# build_side TREE
build_side() {
  local tree="$1" launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$tree" -B "$tree/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_BUILD_BENCH=ON \
    -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_UI=OFF "${launcher[@]}" >/dev/null
  ninja -C "$tree/build-bench" -j "$(nproc)" "${BENCH_TARGETS[@]}" >&2
}

# base_tree COMMIT: the commit's files in build-bench-base/ (taken out
# again only when the commit changed); prints the folder.
base_tree() {
  local sha tree="$PWD/build-bench-base"
  sha="$(git rev-parse --verify "$1^{commit}")"
  if [ "$(cat "$tree/.base-commit" 2>/dev/null || true)" != "$sha" ]; then
    rm -rf "$tree"
    mkdir -p "$tree"
    git archive "$sha" | tar -x -C "$tree"
    echo "$sha" >"$tree/.base-commit"
  fi
  echo "$tree"
}
