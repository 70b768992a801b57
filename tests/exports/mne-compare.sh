#!/usr/bin/env bash
# Runs the MNE-Python comparison check (the program given) with a Python that
# has MNE (Debian's python3-mne). Exits 77 (reported skipped) without one.
set -uo pipefail
check=$1
for python in python3 /usr/bin/python3; do
  if command -v "$python" >/dev/null && "$python" -c 'import mne' 2>/dev/null; then
    ONDRIX_MNE_PYTHON=$(command -v "$python") \
      ONDRIX_MNE_SCRIPT="$(dirname "$0")/mne_compare.py" exec "$check"
  fi
done
echo "skipped: no python3 with MNE-Python (Debian package python3-mne)"
exit 77
