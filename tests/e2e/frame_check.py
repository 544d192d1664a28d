# Checks on the viewers' screenshots (binary PPM from ImageMagick's import):
# sky rows against the gradient formula, terrain against the colour map's palette.
"""Usage:
  frame_check.py terrain SHOT PALETTE_FILE
      the whole picture is sky over terrain: every pixel is a palette colour or
      a colour of the sky gradient; the top rows are whole sky rows, each one
      colour across the full width, darkening upward as the gradient does.
  frame_check.py objects WITH WITHOUT PALETTE_FILE
      WITH (overlay on) shows towers (their grey or red light) and building
      pixels (colours of neither palette nor sky) where WITHOUT (overlay off)
      shows terrain or sky; WITH's bottom rows are plain palette colours.
  frame_check.py near SHOT PALETTE_FILE
      the bottom rows hold colours that are not in the palette (the near
      field blends neighbouring cells).
Exit status 0 when the check holds, 1 with a reason on standard error."""
import sys

TOWER_COLOURS = {(191, 191, 191), (255, 0, 0)}


def fail(text):
    sys.stderr.write("frame_check: " + text + "\n")
    sys.exit(1)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        fail(path + ": not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    if len(pixels) != width * height * 3:
        fail(path + ": short pixel data")
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def read_palette(path):
    """The 256 colours of an 8-bit PCX (trailing palette) or 8-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:1] == b"\x0a" and len(data) > 128 + 769 and data[-769] == 12:
        table = data[-768:]
        return {tuple(table[i * 3:i * 3 + 3]) for i in range(256)}
    if data[:2] == b"BM":
        header = int.from_bytes(data[14:18], "little")
        bits = int.from_bytes(data[28:30], "little")
        count = int.from_bytes(data[46:50], "little") or 256
        if bits == 8:
            base = 14 + header
            return {(data[base + i * 4 + 2], data[base + i * 4 + 1], data[base + i * 4])
                    for i in range(count)}
    fail(path + ": no 256-colour palette found")


def sky_colour(height, i):
    """Row i (from the bottom) of the sky backdrop of a window `height` rows high."""
    k = 1.0 / (height - 1)
    last = height - 1
    return (int((143 * last - 92 * i) * k), int((167 * last - 100 * i) * k),
            int((199 * last - 104 * i) * k))


def sky_rows_from_top(width, height, rows):
    """How many rows from the top are whole sky rows that fit the gradient with
    one start row, and the sky colours of the picture's height."""
    sky = [sky_colour(height, i) for i in range(height)]
    # The backdrop is copied in from row sky_base_row up: screen row y (from
    # the top) shows backdrop row height - 1 - y - base for one base.
    bases = set(range(height))
    count = 0
    for y, row in enumerate(rows):
        if any(p != row[0] for p in row):
            break
        fitting = {b for b in bases if height - 1 - y - b >= 0 and sky[height - 1 - y - b] == row[0]}
        if not fitting:
            break
        bases = fitting
        count += 1
    return count, set(sky)


def check_terrain(shot, palette_file):
    width, height, rows = read_ppm(shot)
    palette = read_palette(palette_file)
    sky_count, sky = sky_rows_from_top(width, height, rows)
    if sky_count < height // 5:
        fail("%s: only %d whole sky rows at the top of %d (first row %s ... %s)"
             % (shot, sky_count, height, rows[0][0], rows[0][-1]))
    # Colours along the top rows darken upward: the first row is the darkest.
    if not (rows[0][0][2] <= rows[sky_count - 1][0][2] and rows[0][0][0] <= rows[sky_count - 1][0][0]):
        fail("%s: the sky does not darken upward" % shot)
    allowed = palette | sky
    for y in range(sky_count, height):
        for x, p in enumerate(rows[y]):
            if p not in allowed:
                fail("%s: pixel (%d, %d) = %s is neither sky nor a palette colour" % (shot, x, y, p))
    print("%s: %dx%d, %d whole sky rows, every pixel sky or palette" % (shot, width, height, sky_count))


def bottom_rows(height):
    return range(height - max(1, height // 10), height)


def check_objects(with_shot, without_shot, palette_file):
    width, height, on = read_ppm(with_shot)
    width2, height2, off = read_ppm(without_shot)
    if (width, height) != (width2, height2):
        fail("the two pictures differ in size")
    palette = read_palette(palette_file)
    sky = {sky_colour(height, i) for i in range(height)}
    towers = buildings = 0
    for y in range(height):
        for x in range(width):
            p = on[y][x]
            if p == off[y][x]:
                continue
            if p in TOWER_COLOURS:
                towers += 1
            elif p not in palette and p not in sky:
                buildings += 1
    if towers < 10:
        fail("%s: %d tower pixels" % (with_shot, towers))
    if buildings < 20:
        fail("%s: %d building pixels" % (with_shot, buildings))
    for y in bottom_rows(height):
        for x, p in enumerate(on[y]):
            if p not in palette:
                fail("%s: bottom pixel (%d, %d) = %s is not a palette colour" % (with_shot, x, y, p))
    print("%s: %d tower and %d building pixels over the terrain" % (with_shot, towers, buildings))


def check_near(shot, palette_file):
    width, height, rows = read_ppm(shot)
    palette = read_palette(palette_file)
    bottom = [p for y in bottom_rows(height) for p in rows[y]]
    blended = sum(1 for p in bottom if p not in palette)
    if blended * 10 < len(bottom):
        fail("%s: %d of %d bottom pixels are blended" % (shot, blended, len(bottom)))
    print("%s: %d of %d bottom pixels blended" % (shot, blended, len(bottom)))


def main(argv):
    checks = {"terrain": (check_terrain, 2), "objects": (check_objects, 3), "near": (check_near, 2)}
    if len(argv) < 2 or argv[1] not in checks or len(argv) != 2 + checks[argv[1]][1]:
        sys.stderr.write(__doc__)
        return 2
    checks[argv[1]][0](*argv[2:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
