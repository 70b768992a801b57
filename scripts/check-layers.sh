#!/usr/bin/env bash
# The window reaches acquisition and recording only through the session:
# no file in src/shell/ includes an engine header, the recording file or
# its writer queue, nor any header that declares the engine, the control or
# the file; and the session's public headers keep those three out too.
# The snapshot views and the exports read records through bdf/RecordSource.h:
# no file in src/views/ includes the recording file, and the exports include
# nothing of acquisition, recording or the session (they link bdf alone).
# The network streams (src/lsl/) stand beside acquisition on the platform
# alone: they include only their own headers, the platform's and system ones
# (never the engine, the session or Qt); the session publishes through them.
# Run from the tree's root; exits 1 and names each offending include.
set -u
cd "$(dirname "$0")/.."

# Headers that declare (define) one of the classes the window must not see.
declaring=$(grep -rlE '^\s*class\s+(AcquisitionEngine|BdfFile|AcquisitionControl)\b[^;]*$' \
    --include='*.h' src | sed 's|^src/||' | sort -u)

status=0
while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include\s+"([^"]+)".*/\1/' <<<"${line#*:}")
    bad=
    case "$header" in
        engine/*) bad=1 ;;
        recording/BdfFile.h | recording/RecordWriteQueue.h) bad=1 ;;
    esac
    grep -qxF "$header" <<<"$declaring" && bad=1
    if [[ -n $bad ]]; then
        echo "layers: $file includes $header; the window goes through src/session/"
        status=1
    fi
done < <(grep -HE '^\s*#\s*include\s+"' src/shell/*.cpp src/shell/*.h)

while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include\s+"([^"]+)".*/\1/' <<<"${line#*:}")
    bad=
    case "$file:$header" in
        src/exports/*:engine/* | src/exports/*:recording/* | src/exports/*:session/*) bad=1 ;;
        src/views/*:recording/BdfFile.h | src/views/*:recording/RecordWriteQueue.h) bad=1 ;;
    esac
    if [[ -n $bad ]]; then
        echo "layers: $file includes $header; records are read through bdf/RecordSource.h"
        status=1
    fi
done < <(grep -HE '^\s*#\s*include\s+"' src/exports/*.cpp src/exports/*.h src/views/*.cpp src/views/*.h)

for header in src/session/*.h; do
    while IFS= read -r line; do
        case "$line" in
            *'"engine/AcquisitionEngine.h"'* | *'"engine/AcquisitionControl.h"'* | \
                *'"recording/BdfFile.h"'*)
                echo "layers: $header includes ${line#*#include }; keep it behind the session"
                status=1
                ;;
        esac
    done < <(grep -E '^\s*#\s*include\s+"' "$header")
done
while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#include\s+["<]([^">]+)[">].*/\1/' <<<"${line#*:}")
    case "$header" in
        lsl/* | platform/*) ;;
        Q* | q*/*)
            echo "layers: $file includes $header; the network streams have no Qt"
            status=1
            ;;
        *)
            if grep -qE '#\s*include\s+"' <<<"${line#*:}"; then
                echo "layers: $file includes $header; src/lsl/ sees only lsl/ and platform/"
                status=1
            fi
            ;;
    esac
done < <(grep -HE '^\s*#\s*include\s+["<]' src/lsl/*.cpp src/lsl/*.h)
exit $status
