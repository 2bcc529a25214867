#!/usr/bin/env bash
# The core library needs nothing from the window libraries: none of its
# undefined symbols is defined by Qt Widgets, Qt Print Support or QCustomPlot,
# and no undefined symbol names a widget or a printer.
# Usage: core_symbols.sh CORE_LIBRARY WINDOW_LIBRARY...
set -euo pipefail
core=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

nm -u "$core" | awk 'NF == 2 && $1 == "U" { print $2 }' | sort -u >"$work/needed"
for library in "$@"; do
  # Strong definitions only: template instances that every Qt library
  # carries as weak or unique symbols belong to no library in particular.
  nm -D --defined-only "$library" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }'
done | sed 's/@.*//' | sort -u >"$work/windows"

status=0
if ! [ -s "$work/needed" ] || ! [ -s "$work/windows" ]; then
  echo "no symbols read: $core $*" >&2
  exit 1
fi
shared=$(comm -12 "$work/needed" "$work/windows")
if [ -n "$shared" ]; then
  echo "The core needs symbols of the window libraries:" >&2
  echo "$shared" | c++filt | head -40 >&2
  status=1
fi
named=$(nm -C -u "$core" | grep -E 'QWidget|QPrinter|QPrintDialog|QPrintPreview|QCustomPlot|QCP[A-Z]|QApplication::' || true)
if [ -n "$named" ]; then
  echo "The core refers to widgets or printers:" >&2
  echo "$named" | head -40 >&2
  status=1
fi
[ $status -eq 0 ] && echo "core: $(wc -l <"$work/needed") undefined symbols, none from the window libraries"
exit $status
