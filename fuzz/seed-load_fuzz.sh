#!/usr/bin/env bash
# Seeds the load fuzz corpus with the inputs of the public YAML test suite, as for the lexer.
exec "$(dirname "$0")/seed-lexer_fuzz.sh" "$@"
