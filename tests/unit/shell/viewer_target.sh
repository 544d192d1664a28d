# The viewers' fast-path target: --version names it on standard error beside
# the version on standard output; VOXEL_TARGET forces each target the
# program says it runs, and the target named is the one it runs; an unknown
# one is refused with status 2 and the list of those there are.
# Arguments: the version, then the two programs (and any emulator's words
# before them in TEST_EMULATOR).
set -u
version=$1
shift
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for program in "$@"; do
    name=$(basename "$program")
    out=$($TEST_EMULATOR "$program" --version 2>err.txt) || fail "$name --version: status $?"
    [ "$out" = "$name $version" ] || fail "$name --version wrote '$out'"
    grep -Eqx "$name: alvo [A-Z0-9_]+, [0-9]+ pistas" err.txt || fail "$name --version said '$(cat err.txt)'"

    VOXEL_TARGET=NO_SUCH_TARGET $TEST_EMULATOR "$program" --version >/dev/null 2>err.txt
    status=$?
    [ "$status" = 2 ] || fail "$name, unknown target: status $status"
    grep -q "VOXEL_TARGET=NO_SUCH_TARGET" err.txt || fail "$name, unknown target said '$(cat err.txt)'"
    targets=$(sed -n 's/.*(executam: *\(.*\))$/\1/p' err.txt)
    [ -n "$targets" ] || fail "$name listed no targets: '$(cat err.txt)'"
    for target in $targets; do
        VOXEL_TARGET=$target $TEST_EMULATOR "$program" --version >/dev/null 2>err.txt ||
            fail "$name at $target: status $?"
        grep -Eqx "$name: alvo $target, [0-9]+ pistas" err.txt || fail "$name at $target said '$(cat err.txt)'"
    done
    echo "$name: $targets"
done
