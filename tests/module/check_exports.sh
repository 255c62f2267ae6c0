#!/bin/sh
# The module's dynamic symbol table defines its three entry points and nothing else of ours.
set -eu
found=$(nm -D --defined-only "$1" | awk '{print $NF}' | grep -Ev '^(_init|_fini|_edata|_end|__bss_start)$' | sort | tr '\n' ' ')
expected="DBSync Ex_F_RMapeamentoExpedicaoSaida LibExit "
if [ "$found" != "$expected" ]; then
  echo "exported: $found"
  echo "expected: $expected"
  exit 1
fi
echo "exports: $found"
