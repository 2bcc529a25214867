#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix, then
# gibomer-cli run from there with a temporary HOME. It finds the shipped files
# beside it, keeps the school's data in the per-user folder and writes
# nothing under the prefix.
# Usage: installed_program.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/gibomer bin/gibomer-cli bin/gibomer-norms \
  share/gibomer/baza/D0001.txt share/gibomer/baza/Tnorme.dat share/gibomer/baza/privzete-norme.txt \
  share/gibomer/baza/meje-rezultatov.csv share/gibomer/help/Uvod.htm \
  share/applications/gibomer.desktop share/icons/hicolor/scalable/apps/gibomer.svg \
  share/icons/hicolor/48x48/apps/gibomer.png share/doc/gibomer/copyright; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done

(cd "$prefix" && find . -printf '%p %s\n' | sort) >"$tmp/before"
touch "$tmp/stamp"
export HOME=$tmp/home
unset XDG_DATA_HOME GIBOMER_DATA
mkdir -p "$HOME"
cd "$tmp"

"$prefix/bin/gibomer-cli" import-archive "$source/demo/demo-sola.zip" --password - <<<telovadba >"$tmp/import" ||
  fail "import: $(cat "$tmp/import")"
"$prefix/bin/gibomer-cli" info >"$tmp/info"
grep -qxF "Mapa s podatki: $HOME/.local/share/Gibomer (mapa uporabnika)" "$tmp/info" || fail "data folder: $(cat "$tmp/info")"
grep -qxF "Mapa programa: $prefix/share/gibomer" "$tmp/info" || fail "program folder: $(cat "$tmp/info")"
database=$HOME/.local/share/Gibomer/baza/gmr.mdb
[ "$(sqlite3 "$database" 'SELECT COUNT(*) > 0 FROM T_VREDNOST')" = 1 ] || fail "no results in $database"
QT_QPA_PLATFORM=offscreen "$prefix/bin/gibomer" --version >/dev/null || fail "gibomer --version"

# Nothing new, nothing changed under the prefix.
(cd "$prefix" && find . -printf '%p %s\n' | sort) >"$tmp/after"
diff "$tmp/before" "$tmp/after" >&2 || fail "files under the prefix changed"
changed=$(find "$prefix" -newer "$tmp/stamp")
[ -z "$changed" ] || fail "written under the prefix: $changed"
echo "installed program: data in $HOME/.local/share/Gibomer, nothing written under the prefix"
