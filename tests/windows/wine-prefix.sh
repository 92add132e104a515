#!/usr/bin/env bash
# wine-prefix.sh create|stop PREFIX WINEDIR: makes a fresh Wine prefix for one test run (the
# old one is removed first), or stops its Wine server when the run is over.
set -euo pipefail
action=$1 prefix=$2 winedir=$3
export WINEPREFIX=$prefix WINEDEBUG=-all
case $action in
  create)
    "$winedir/wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    # One Wine server for the whole run instead of one started for every program; its
    # streams are closed so that CTest does not wait for it.
    "$winedir/wineserver" -p </dev/null >/dev/null 2>&1
    "$winedir/wine64" wineboot -i </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$winedir/wineserver" -k >/dev/null 2>&1 || true
    ;;
esac
