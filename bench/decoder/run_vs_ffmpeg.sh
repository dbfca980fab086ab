#!/bin/bash
# Our decoder (m4vdec --bench, YUY2 output) against ffmpeg's single-threaded
# MPEG-4 decoder on the same streams: six 720x576 streams (plain, and two
# B-frames with four vectors, each at 1.5, 5 and 25 Mbit/s) and the 352x240
# stream fixture. Prints milliseconds of CPU per frame on each side, the
# ratio ours / ffmpeg per stream and that of the whole runs, with the
# machine's load before and after.
#
# The machine is shared, so: both sides are pinned to one CPU with taskset;
# the runs alternate ours, ffmpeg, ours, ffmpeg... so a change of load hits
# both alike; each figure is the best of RUNS. The figure is each side's own
# measure of its decoding loop: ffmpeg's -benchmark CPU time (user + system,
# taken over its transcoding loop, so start-up, file reading and probing are
# left out) and the same taken by m4vdec --bench over its loop ("bench:
# utime=... stime=..."). Beside it, the ratio of the whole runs' CPU time
# (from wait4), start-up included, as a check that needs no trust in either
# side's own clock.
#
# With M4VDEC_BEFORE naming an earlier m4vdec, that one joins the rotation
# too, and its ratio is printed beside ours: before and after in one run.
#
# Usage: run_vs_ffmpeg.sh BUILD_DIR [STREAM_DIR] [RUNS] [CPU]
set -euo pipefail
build=${1:?usage: run_vs_ffmpeg.sh BUILD_DIR [STREAM_DIR] [RUNS] [CPU]}
streams=${2:-${TMPDIR:-/tmp}/kx-decoder-streams}
runs=${3:-10}
cpu=${4:-$(($(nproc) - 1))}
here=$(cd "$(dirname "$0")" && pwd)
fixture="$here/../../tests/fixtures/stream/testsrc-352x240.m4v"
m4vdec="$build/bin/m4vdec"
[ -x "$m4vdec" ] || { echo "no $m4vdec (build the m4vdec target)" >&2; exit 1; }
"$here/make_streams.sh" "$streams" >/dev/null

list=()
for kind in plain bf2mv4; do
    for rate in 1.5M 5M 25M; do
        list+=("$streams/d1_${kind}_$rate.m4v")
    done
done
list+=("$fixture")

echo "load before: $(uptime)"
python3 - "$m4vdec" "${M4VDEC_BEFORE:-}" "$runs" "$cpu" "${list[@]}" <<'EOF'
import os, re, subprocess, sys

m4vdec, before, runs, cpu = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
files = sys.argv[5:]
null = subprocess.DEVNULL

def run(cmd):
    """The whole run's CPU seconds and the loop's own (bench: utime + stime)."""
    p = subprocess.Popen(["taskset", "-c", cpu] + cmd, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    out = p.stdout.read().decode(errors="replace")
    _, status, ru = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(cmd))
    whole = ru.ru_utime + ru.ru_stime
    m = re.search(r"bench: utime=([0-9.]+)s stime=([0-9.]+)s", out)
    if m is None:
        # An m4vdec from before it printed its loop's time: its whole run.
        return whole, whole
    return whole, float(m.group(1)) + float(m.group(2))

def frames(path):
    out = subprocess.check_output(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
         "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path])
    return int(out.decode().strip())

def decoder(binary):
    def command(path):
        return [binary, "--bench", "--format", "yuy2", path]
    return command

def ffmpeg(path):
    # -benchmark reports at the info level.
    return ["ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", "info", "-benchmark",
            "-threads", "1", "-i", path, "-f", "null", "-"]

print("pinned to CPU %s, best of %d runs each, interleaved" % (cpu, runs))
sides = [("ours", decoder(m4vdec)), ("ffmpeg", ffmpeg)]
if before:
    sides.append(("before", decoder(before)))
head = "%-22s %7s %10s %10s %7s %7s" % ("stream", "frames", "ours_ms", "ffmpeg_ms", "ratio",
                                         "whole")
if before:
    head += " %10s %7s" % ("before_ms", "before")
print(head)
for path in files:
    n = frames(path)
    whole = {}
    loop = {}
    for r in range(runs):
        for side, make in sides:
            w, l = run(make(path))
            whole[side] = min(whole.get(side, w), w)
            loop[side] = min(loop.get(side, l), l)
    ms = {side: 1000.0 * loop[side] / n for side, _ in sides}
    name = os.path.basename(path).rsplit(".", 1)[0]
    line = "%-22s %7d %10.4f %10.4f %7.2f %7.2f" % (name, n, ms["ours"], ms["ffmpeg"],
                                                    ms["ours"] / ms["ffmpeg"],
                                                    whole["ours"] / whole["ffmpeg"])
    if before:
        line += " %10.4f %7.2f" % (ms["before"], ms["before"] / ms["ffmpeg"])
    print(line, flush=True)
EOF
echo "load after:  $(uptime)"
