#!/bin/sh
# Stands in for the plugin's Java runtime. It records its arguments (one a line), its
# arguments with the -i/-o values decoded, and its standard input, checks the -sign value,
# then plays the outcome set by the environment:
#   JAVA_DOUBLE_WRITE   file (default) | folder | empty | none   what it leaves at -o
#   JAVA_DOUBLE_EXIT    exit code (default 0)
#   JAVA_DOUBLE_EXIT_<n> exit code of run n only, writing nothing (overrides the two above)
#   JAVA_DOUBLE_SIGNAL  a signal it sends itself (SEGV, ...)
#   JAVA_DOUBLE_HANG    non-empty: waits until <record>/release exists
#   JAVA_DOUBLE_IGNORE_TERM non-empty: survives SIGTERM, noting it in <n>.signals
#   JAVA_DOUBLE_MESSAGE  a last line "pdf_tool: <message>", as the plugin ends with
# Runs are numbered 1, 2, ... in the record folder JAVA_DOUBLE_RECORD.
ulimit -c 0
rec=${JAVA_DOUBLE_RECORD:?}
n=1
while ! mkdir "$rec/$n.run" 2>/dev/null; do n=$((n + 1)); done
if [ -n "$JAVA_DOUBLE_IGNORE_TERM" ]; then
    trap 'echo TERM >> "$rec/$n.signals"' TERM
fi
echo $$ > "$rec/$n.pid"
: > "$rec/$n.args"
for a in "$@"; do printf '%s\n' "$a" >> "$rec/$n.args"; done

: > "$rec/$n.decoded"
prev=""
out=""
enc_out=""
sign=""
for a in "$@"; do
    case "$prev" in
    -i | -o)
        d=$(printf '%s' "$a" | base64 -d) || exit 96
        printf '%s\n' "$d" >> "$rec/$n.decoded"
        if [ "$prev" = -o ]; then out=$d; enc_out=$a; fi
        ;;
    *)
        printf '%s\n' "$a" >> "$rec/$n.decoded"
        if [ "$prev" = -sign ]; then sign=$a; fi
        ;;
    esac
    prev=$a
done
cat > "$rec/$n.stdin"

expect=$(printf '%s' "$JAVA_DOUBLE_KEY$enc_out$JAVA_DOUBLE_KEY" | md5sum | cut -d' ' -f1)
if [ -z "$sign" ] || [ "$sign" != "$expect" ]; then
    echo "bad signature" > "$rec/$n.refused"
    exit 97
fi

eval "run_exit=\${JAVA_DOUBLE_EXIT_$n:-}"
write=${JAVA_DOUBLE_WRITE:-file}
if [ -n "$run_exit" ]; then write=none; fi
case "$write" in
file) printf 'output\n' > "$out" ;;
folder) mkdir -p "$out" && printf 'page\n' > "$out/1.png" ;;
empty) : > "$out" ;;
esac

touch "$rec/$n.started"
echo "plugin run $n"
if [ -n "$JAVA_DOUBLE_HANG" ]; then
    while [ ! -e "$rec/release" ]; do sleep 0.05; done
fi
if [ -n "$JAVA_DOUBLE_MESSAGE" ]; then
    echo "pdf_tool: $JAVA_DOUBLE_MESSAGE"
fi
if [ -n "$JAVA_DOUBLE_SIGNAL" ]; then
    kill -"$JAVA_DOUBLE_SIGNAL" $$
fi
exit "${run_exit:-${JAVA_DOUBLE_EXIT:-0}}"
