# Sourced by the soak scripts: builds the reliability test program and the
# programs it runs, in a build directory of their own (SOAK_BUILD_DIR, default
# /tmp/impvnd-soak-build; an existing build directory whose test folders
# include "reliability" serves as well), and sets $reliability_test and
# IMPVND_STRICT_LOCKS.
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
soak_build_dir=${SOAK_BUILD_DIR:-/tmp/impvnd-soak-build}
if [[ ! -f $soak_build_dir/build.ninja ]]; then
  cmake -S "$source_dir" -B "$soak_build_dir" -G Ninja -DIMPVND_WITH_QT=OFF \
    -DIMPVND_TEST_FOLDERS="reliability" >/dev/null
fi
cmake --build "$soak_build_dir" --target reliability_test
reliability_test=$soak_build_dir/tests/reliability_test
# As under ctest: reads and writes into ranges another process holds locked
# are refused, as Windows refuses them.
export IMPVND_STRICT_LOCKS=1
