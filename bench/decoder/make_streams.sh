#!/bin/bash
# Makes the 720x576 MPEG-4 streams of the decoder benchmark: a moving test
# pattern with film-like noise, 250 frames, a key frame every 50, at about
# 1.5, 5 and 25 Mbit/s; once plain (I and P only) and once with two B-frames
# between references and four vectors per macroblock allowed.
# Usage: make_streams.sh DIR
set -euo pipefail
dir=${1:?usage: make_streams.sh DIR}
mkdir -p "$dir"
for kind in plain bf2mv4; do
    extra=()
    if [ "$kind" = bf2mv4 ]; then
        extra=(-bf 2 -flags +mv4+bitexact)
    else
        extra=(-flags +bitexact)
    fi
    for rate in 1.5M 5M 25M; do
        out="$dir/d1_${kind}_$rate.m4v"
        [ -s "$out" ] && continue
        ffmpeg -hide_banner -loglevel error -y \
            -f lavfi -i "testsrc2=size=720x576:rate=25,noise=alls=12:allf=t" -frames:v 250 \
            -c:v mpeg4 -threads 1 "${extra[@]}" -b:v "$rate" -maxrate "$rate" -bufsize "$rate" \
            -g 50 -f m4v "$out.tmp"
        mv "$out.tmp" "$out"
    done
done
ls -l "$dir"
