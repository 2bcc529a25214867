#!/usr/bin/env bash
# Installs the Debian packages that Gibomer needs: `setup.sh run` those to run
# and to build it (make run), `setup.sh test` also those of the test suite
# (make test). The lists are in scripts/packages/. When everything is there
# it only asks dpkg and calls no package tool; otherwise it installs what is
# missing, which needs the network and sudo (or root).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
case "${1:-test}" in
  run) lists=(run build) ;;
  test) lists=(run build test) ;;
  *) echo "Uporaba: $0 [run|test]" >&2; exit 2 ;;
esac

packages=()
for list in "${lists[@]}"; do
  while read -r name _; do
    [[ -z "$name" || "$name" == \#* ]] || packages+=("$name")
  done < "$here/packages/$list.txt"
done

# One dpkg-query for all: a package it does not know is missing too.
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')" || true
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Nameščam pakete: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
