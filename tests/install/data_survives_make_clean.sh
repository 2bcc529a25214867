#!/usr/bin/env bash
# The school's data outlives `make clean`: gibomer-cli, started the way
# `make run` starts the program (make start, on the data folder the program
# picks by itself), keeps its database outside the build folder, and after
# `make clean` the database is still there and sound. The build folder is a
# copy of the built program, and a temporary HOME stands in for the user's,
# so neither the real build nor the developer's own data is touched.
# Usage: data_survives_make_clean.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Run from within `make test`: the outer make's settings are not for these.
unset MAKEFLAGS MFLAGS MAKELEVEL

copy=$tmp/build
mkdir -p "$copy/bin"
cp "$build/bin/gibomer-cli" "$copy/bin/"
cp -r "$build/share" "$copy/"
touch "$copy/CMakeCache.txt"

export HOME=$tmp/home
unset XDG_DATA_HOME GIBOMER_DATA
mkdir -p "$HOME"
make -s -C "$source" start BUILD_DIR="$copy" PROGRAM=gibomer-cli \
  ARGS="import-archive $source/demo/demo-sola.zip --password -" <<<telovadba >"$tmp/run" 2>&1 ||
  fail "make start: $(cat "$tmp/run")"
data=$HOME/.local/share/Gibomer
grep -qxF "Mapa s podatki: $data (mapa uporabnika)" "$tmp/run" || fail "make start did not say where: $(cat "$tmp/run")"

make -s -C "$source" clean BUILD_DIR="$copy" >/dev/null
[ ! -e "$copy" ] || fail "make clean left $copy"
database=$data/baza/gmr.mdb
[ -f "$database" ] || fail "the database is gone after make clean"
[ "$(sqlite3 "$database" 'PRAGMA integrity_check')" = ok ] || fail "the database is damaged"
[ "$(sqlite3 "$database" 'SELECT COUNT(*) > 0 FROM T_VREDNOST')" = 1 ] || fail "the results are gone"
echo "make clean left the data folder $data intact"
