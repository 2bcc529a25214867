#!/usr/bin/env bash
# Earlier versions kept the school's data in the build folder (build/bin/baza),
# where `make clean` deletes it. Moves the database, its backups and the
# school's own yearly norm files from there into the data folder that
# `make run` uses, once, and says so. The shipped files left there (upgrade
# scripts, default norms) are not the school's and stay.
# Usage: move-old-data.sh BUILD_DIR [gibomer-cli options]
set -euo pipefail
build=$1
shift
old=$build/bin/baza
[ -f "$old/gmr.mdb" ] || exit 0

data=$("$build/bin/gibomer-cli" folders "$@" 2>/dev/null | sed -n 's/^Mapa s podatki: \(.*\) (.*)$/\1/p')
[ -n "$data" ] || exit 0
if [ -e "$data/baza/gmr.mdb" ]; then
  echo "Opozorilo: v $old je še podatkovna baza prejšnje različice; program uporablja $data/baza/gmr.mdb." >&2
  exit 0
fi
mkdir -p "$data/baza"
shopt -s nullglob
files=("$old"/gmr.mdb "$old"/gmr-kopija-*.mdb "$old"/Tnorme[0-9]*.dat)
mv -n "${files[@]}" "$data/baza/"
echo "Podatke šole sem premaknil iz $old v $data/baza."
