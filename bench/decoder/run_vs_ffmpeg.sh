#!/bin/bash
# Runs the decoder benchmark and ffmpeg on the same streams in one go and
# prints milliseconds per frame (CPU time, best of three runs on each side)
# and the ratio ours / ffmpeg for each stream.
# Usage: run_vs_ffmpeg.sh BUILD_DIR [STREAM_DIR]
set -euo pipefail
build=${1:?usage: run_vs_ffmpeg.sh BUILD_DIR [STREAM_DIR]}
streams=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
"$here/make_streams.sh" "$streams" >/dev/null

# ffmpeg's user time includes its start-up and probing; a run that stops after
# the first frame measures that part, which is taken off.
ffbest() {
    local best="" t
    for run in 1 2 3; do
        t=$(ffmpeg -hide_banner -threads 1 -benchmark -i "$1" "${@:2}" -f null - 2>&1 |
            sed -n 's/.*bench: utime=\([0-9.]*\)s.*/\1/p')
        best=$(printf '%s\n%s\n' "$t" "$best" | grep . | sort -g | head -1)
    done
    echo "$best"
}

declare -A ffms
for rate in 1.5M 5M 25M; do
    s="$streams/d1_$rate.m4v"
    frames=$(ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=nb_read_frames -of csv=p=0 "$s")
    all=$(ffbest "$s")
    one=$(ffbest "$s" -frames:v 1)
    ffms[$rate]=$(echo "$all $one $frames" | awk '{printf "%.4f", 1000 * ($1 - $2) / ($3 - 1)}')
done

json=$(mktemp)
KX_DECODER_BENCH_STREAMS="$streams" "$build/bin/decoder_bench" \
    --benchmark_filter='BM_DecodeStream' --benchmark_repetitions=3 \
    --benchmark_format=json >"$json"

printf '%-8s %14s %14s %8s %13s\n' stream ours_ms/frame ffmpeg_ms/frame ratio error_frames
for rate in 1.5M 5M 25M; do
    ours=$(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
runs = [b for b in d["benchmarks"]
        if b["name"] == "BM_DecodeStream/" + sys.argv[2] and b.get("run_type") == "iteration"]
best = min(runs, key=lambda b: b["ms_per_frame"])
print("%.4f %d" % (best["ms_per_frame"], best["error_frames"]))
' "$json" "$rate")
    errors=${ours#* }
    ours=${ours% *}
    printf '%-8s %14s %14s %8s %13s\n' "$rate" "$ours" "${ffms[$rate]}" \
        "$(echo "$ours ${ffms[$rate]}" | awk '{printf "%.2f", $1 / $2}')" "$errors"
done
rm -f "$json"
