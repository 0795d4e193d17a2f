# Sourced by the install tests: a scratch folder removed at exit, and failures counted so
# that one run reports them all.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Ends the test: status 1 after any failure, else the message.
finish() {
    [ "$failures" -eq 0 ] || exit 1
    echo "$1"
}
