#!/usr/bin/env bash
# Installs the Debian packages that Gibomer needs: `setup.sh run` those to run
# and to build it (make run), `setup.sh test` also those of the test suite
# (make test). The lists are in scripts/packages/. When everything is there
# it only reads dpkg's status file and calls no package tool; otherwise it
# installs what is missing, which needs the network and sudo (or root).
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

# The installed packages, read from dpkg's own status file: a package it does
# not list as "install ok installed" is missing.
installed="$(awk '/^Package: / { name = $2 } /^Status: install ok installed$/ { print name }' \
  /var/lib/dpkg/status 2>/dev/null)" || true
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
