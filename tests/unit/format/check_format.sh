# The tracked C and C++ sources are in the layout .clang-format describes.
# Argument: the source tree. Exits 77 (skipped) where clang-format 14 is
# missing: other versions lay some constructs out differently.
set -u
cd "$1" || exit 1
tool=
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 &&
        "$candidate" --version | grep -q 'version 14\.'; then
        tool=$candidate
        break
    fi
done
if [ -z "$tool" ]; then
    echo "SKIP: clang-format 14 not found (scripts/install-deps test installs it)"
    exit 77
fi

# The files git tracks, or in a tree without git the sources under the
# project's own folders.
if files=$(git ls-files '*.c' '*.cpp' '*.h' 2>/dev/null) && [ -n "$files" ]; then
    :
else
    files=$(find src tests bench tools -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) | sort)
fi

count=$(printf '%s\n' "$files" | wc -l)
if printf '%s\n' "$files" | xargs "$tool" --dry-run --Werror; then
    echo "$count files in the layout of .clang-format"
else
    echo "FAIL: the files named above are not in the layout of .clang-format;" \
        "'$tool -i FILE' lays one out (review the result)" >&2
    exit 1
fi
