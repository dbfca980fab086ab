#!/bin/bash
# Makes the 720x576 MPEG-4 streams of the decoder benchmark: a moving test
# pattern with film-like noise at about 1.5, 5 and 25 Mbit/s, 500 frames each.
# Usage: make_streams.sh DIR
set -euo pipefail
dir=${1:?usage: make_streams.sh DIR}
mkdir -p "$dir"
for rate in 1.5M 5M 25M; do
    out="$dir/d1_$rate.m4v"
    [ -s "$out" ] && continue
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=720x576:rate=25,noise=alls=12:allf=t" -t 20 \
        -c:v mpeg4 -threads 1 -flags +bitexact -b:v "$rate" -maxrate "$rate" -bufsize "$rate" \
        -g 50 -f m4v "$out"
done
ls -l "$dir"
