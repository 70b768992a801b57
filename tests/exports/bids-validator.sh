#!/usr/bin/env bash
# Runs the BIDS dataset check (the program given) with the official validator
# from npm, pinned, installed once under the user's cache and reused. Exits 77
# (the test is reported skipped) when npm is missing or cannot fetch it.
set -uo pipefail
check=$1
version=1.15.0
home=${XDG_CACHE_HOME:-$HOME/.cache}/ondrix/bids-validator-$version
validator=$home/node_modules/.bin/bids-validator

if [ ! -x "$validator" ]; then
  if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
    echo "skipped: node and npm are not installed, so bids-validator@$version cannot be run"
    exit 77
  fi
  part=$home.part.$$
  rm -rf "$part"
  mkdir -p "$part"
  echo "installing bids-validator@$version into $home"
  if ! npm install --no-audit --no-fund --loglevel=error --prefix "$part" \
    "bids-validator@$version" >"$part.log" 2>&1; then
    echo "skipped: npm could not install bids-validator@$version:"
    tail -n 5 "$part.log"
    rm -rf "$part" "$part.log"
    exit 77
  fi
  rm -f "$part.log"
  rm -rf "$home"
  mv "$part" "$home"
fi

ONDRIX_BIDS_VALIDATOR=$validator exec "$check"
