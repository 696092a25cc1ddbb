#!/usr/bin/env bash
# Seeds the code-action fuzz corpus with the inputs of the public YAML test suite, each behind
# four bytes that put the requests on the first lines, and a few texts every action answers.
set -euo pipefail
corpus=$1
printf '\x00\x01\x02\x00key: {a: 1, b: [1, 2]}\nb: yes\nc: 0755\nd: &x 1\ne:\n  f: "true"\n  g: 1\n' \
  >"$corpus/all-actions"
printf '\x04\x04\x00\x00- \tx: "%s"\n' "$(printf 'y%.0s' $(seq 45))" >"$corpus/long-string"
suite="$(cd "$(dirname "$0")/.." && pwd)/../shared/testdata/yaml-test-suite"
[ -d "$suite" ] || { echo "no YAML test suite at $suite: starting from the texts above"; exit 0; }
for f in "$suite"/*/in.yaml "$suite"/*/*/in.yaml; do
  [ -f "$f" ] || continue
  name=$(echo "$f" | md5sum | cut -c1-16)
  { printf '\x00\x01\x02\x00'; cat "$f"; } >"$corpus/$name-a"
  { printf '\x05\x09\x03\x01'; cat "$f"; } >"$corpus/$name-b"
done
