#!/usr/bin/python3
"""Exports small drawings with sheetex-cli and reads every file back with a program that did not
write it: qpdf and poppler for PDF, rsvg-convert for SVG, wmf2svg for WMF, emf2svg-conv for EMF.
The pictures must agree with the PNG export of the same drawing, or land where fitting the
drawing's extents (98 %, centred) puts them.

usage: check_export.py SHEETEX_CLI
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

CLI = None


def dxf(*entities):
    """An R12 DXF of the entities, each a list of (group code, value) pairs."""
    pairs = [(0, "SECTION"), (2, "ENTITIES")]
    for entity in entities:
        pairs += entity
    pairs += [(0, "ENDSEC"), (0, "EOF")]
    return "".join(f"{code}\n{value}\n" for code, value in pairs)


def line(x1, y1, x2, y2):
    return [(0, "LINE"), (8, "0"), (10, x1), (20, y1), (11, x2), (21, y2)]


# The box (0, 0)-(100, 50): its outline, both diagonals, a filled square and a circle.
BOX = dxf(
    [(0, "LWPOLYLINE"), (8, "0"), (90, 4), (70, 1), (10, 0), (20, 0), (10, 100), (20, 0),
     (10, 100), (20, 50), (10, 0), (20, 50)],
    line(0, 0, 100, 50),
    line(0, 50, 100, 0),
    [(0, "SOLID"), (8, "0"), (10, 10), (20, 10), (11, 20), (21, 10), (12, 10), (22, 20),
     (13, 20), (23, 20)],
    [(0, "CIRCLE"), (8, "0"), (10, 70), (20, 25), (40, 10)],
)

# One diagonal of the same box and a text 5 units high at (10, 30).
TEXT = dxf(line(0, 0, 100, 50),
           [(0, "TEXT"), (8, "0"), (10, 10), (20, 30), (40, 5), (1, "MARK B1")])

# A horizontal line alone: a box without height.
FLAT = dxf(line(0, 0, 100, 0))


def fit(low, high, width, height, point):
    """Device position of a drawing point when the box low-high is fitted (98 %, centred) on a
    device of width by height pixels, and the scale in pixels per unit."""
    dx, dy = high[0] - low[0], high[1] - low[1]
    s = min(height / dy, width / dx) * 0.98
    left = width // 2 - round(dx * s / 2)
    top = height // 2 - round(dy * s / 2)
    return left + (point[0] - low[0]) * s, top + (high[1] - point[1]) * s, s


def read_png(path):
    """Width, height and grey levels (0 black .. 255 white) of an 8-bit PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    assert depth == 8, "only 8-bit images"
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        previous = row
    grey = []
    for row in rows:
        out = bytearray(width)
        for x in range(width):
            px = row[x * channels:(x + 1) * channels]
            level = (px[0] * 299 + px[1] * 587 + px[2] * 114) // 1000 if channels >= 3 else px[0]
            if channels in (2, 4):  # transparent counts as white paper
                level = (level * px[-1] + 255 * (255 - px[-1])) // 255
            out[x] = level
        grey.append(out)
    return width, height, grey


def dark_set(grey, threshold=160):
    return {(x, y) for y, row in enumerate(grey) for x, v in enumerate(row) if v < threshold}


def agreement(a, b, radius):
    """Share of the dark pixels of a that have a dark pixel of b within the radius."""
    if not a:
        return 0.0
    near = 0
    steps = range(-radius, radius + 1)
    for x, y in a:
        if any((x + dx, y + dy) in b for dx in steps for dy in steps):
            near += 1
    return near / len(a)


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


class ExportTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="sheetex-export-")

    def tearDown(self):
        os.chmod(self.folder, 0o700)
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)

    def export(self, source, name, *options):
        out = self.path(name)
        code, _, err = run(CLI, "export", source, out, *options)
        self.assertEqual(code, 0, err)
        return out

    def assertPicturesAgree(self, rendered, reference, radius, share):
        w1, h1, a = read_png(rendered)
        w2, h2, b = read_png(reference)
        self.assertEqual((w1, h1), (w2, h2))
        da, db = dark_set(a), dark_set(b)
        self.assertGreater(len(db), 1000)
        self.assertGreaterEqual(agreement(da, db, radius), share)
        self.assertGreaterEqual(agreement(db, da, radius), share)

    # A3 landscape (420 x 297 mm) rendered at 1414 x 1000 pixels: the PNG export of that size
    # fits the drawing the same way, to within a pixel. Tolerance: 97 % of the dark pixels of
    # each picture have a dark pixel of the other within 2 pixels.
    def test_pdf_is_valid_and_renders_like_the_png_export(self):
        source = self.write("box.dxf", BOX)
        png = self.export(source, "box.png", "--size", "1414x1000")
        pdf = self.export(source, "box.pdf")
        code, out, err = run("qpdf", "--check", pdf)
        self.assertEqual(code, 0, out + err)
        _, out, _ = run("pdfinfo", pdf)
        self.assertRegex(out, r"Pages:\s+1\n")
        self.assertRegex(out, r"Page size:\s+1190.55 x 841.89 pts \(A3\)")
        code, _, err = run("pdftoppm", "-png", "-singlefile", "-aa", "no", "-aaVector", "no",
                           "-scale-to-x", "1414", "-scale-to-y", "1000", pdf,
                           self.path("box-pdf"))
        self.assertEqual(code, 0, err)
        self.assertPicturesAgree(self.path("box-pdf.png"), png, radius=2, share=0.97)

    def test_pdf_text_sits_on_its_baseline_in_a_standard_font(self):
        source = self.write("text.dxf", TEXT)
        pdf = self.export(source, "text.pdf")
        _, out, _ = run("pdffonts", pdf)
        self.assertIn("Courier", out)
        self.assertIn("WinAnsi", out)
        _, out, _ = run("pdftotext", "-bbox", pdf, "-")
        words = re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                           r'yMax="([\d.]+)">([^<]*)</word>', out)
        self.assertEqual([w[4] for w in words], ["MARK", "B1"])
        # The text's box lies inside the line's, so the extents are (0, 0)-(100, 50), fitted on
        # 4961 x 3508 pixels of 0.24 pt. Seven characters of 0.9375 x 5 units are 32.8 units.
        x, y, scale = fit((0, 0), (100, 50), 4961, 3508, (10, 30))
        unit = scale * 0.24
        x_min, x_max, bottom = float(words[0][0]), float(words[1][2]), float(words[0][3])
        self.assertAlmostEqual(x_min, x * 0.24, delta=2.0)
        self.assertAlmostEqual(x_max - x_min, 32.8 * unit, delta=0.1 * 32.8 * unit)
        # The word's box reaches below the baseline by the font's descent at most.
        self.assertGreater(bottom, y * 0.24 - 1.0)
        self.assertLess(bottom, y * 0.24 + 0.3 * 5 * unit)

    def test_svg_renders_like_the_png_export(self):
        source = self.write("box.dxf", BOX)
        png = self.export(source, "box.png", "--size", "800x500")
        svg = self.export(source, "box.svg", "--size", "800x500")
        code, _, err = run("rsvg-convert", "-o", self.path("box-svg.png"), svg)
        self.assertEqual(code, 0, err)
        self.assertPicturesAgree(self.path("box-svg.png"), png, radius=1, share=0.98)

    def metafile_lines(self, svg_text):
        """Picture size and straight two-point segments of a converter's SVG."""
        size = re.search(r'<svg[^>]*?width="([\d.]+)"[^>]*?height="([\d.]+)"', svg_text, re.S)
        width, height = float(size.group(1)), float(size.group(2))
        number = r'([-\d.]+)'
        lines = re.findall(rf'<line x1="{number}" y1="{number}" x2="{number}" y2="{number}"',
                           svg_text)
        lines += re.findall(rf'd="M {number},{number} L {number},{number} "', svg_text)
        return width, height, [tuple(float(v) for v in m) for m in lines]

    def assertDiagonalsWhereTheFitPutsThem(self, svg_text, margin):
        # The box is 100 by 50 units: its metafile is 100000 by 50000 hundredths of a
        # millimetre, twice as wide as high, and the box fills 98 % of it, centred (a reader
        # that crops the picture to what is drawn shows no margin).
        width, height, lines = self.metafile_lines(svg_text)
        self.assertAlmostEqual(width / height, 2.0, delta=0.02)
        a, b = margin, 1 - margin
        for want in ([(a, a), (b, b)], [(a, b), (b, a)]):
            found = any(
                all(abs(p[0] - q[0]) < 0.006 and abs(p[1] - q[1]) < 0.006 for p, q in zip(
                    sorted([(x1 / width, y1 / height), (x2 / width, y2 / height)]), want))
                for x1, y1, x2, y2 in lines)
            self.assertTrue(found, f"no line from {want[0]} to {want[1]} in {lines}")

    def test_emf_is_read_by_emf2svg_and_sized_in_hundredths_of_a_millimetre(self):
        source = self.write("box.dxf", BOX)
        emf = self.export(source, "box.EMF")
        with open(emf, "rb") as f:
            header = f.read(44)
        kind, _, _, _, _, _, *frame, signature = struct.unpack("<II4i4iI", header)
        self.assertEqual(kind, 1)
        self.assertEqual(signature, 0x464D4520)
        self.assertEqual(frame, [0, 0, 100000, 50000])
        code, _, err = run("emf2svg-conv", "-i", emf, "-o", self.path("box-emf.svg"))
        self.assertEqual(code, 0, err)
        with open(self.path("box-emf.svg")) as f:
            self.assertDiagonalsWhereTheFitPutsThem(f.read(), margin=0.01)

    def test_wmf_is_read_by_wmf2svg_with_its_placeable_size(self):
        source = self.write("box.dxf", BOX)
        wmf = self.export(source, "box.wmf")
        with open(wmf, "rb") as f:
            header = f.read(16)
        key, _, left, top, right, bottom, inch = struct.unpack("<IHhhhhH", header)
        self.assertEqual(key, 0x9AC6CDD7)
        # 100000 hundredths of a millimetre are 39.37 inches.
        self.assertAlmostEqual((right - left) / inch, 39.37, delta=0.5)
        self.assertAlmostEqual((bottom - top) / inch, 19.69, delta=0.5)
        code, _, err = run("wmf2svg", "-o", self.path("box-wmf.svg"), wmf)
        self.assertEqual(code, 0, err)
        # libwmf crops the picture to the drawn records' bounds.
        with open(self.path("box-wmf.svg")) as f:
            self.assertDiagonalsWhereTheFitPutsThem(f.read(), margin=0.0)

    def test_metafile_of_a_box_without_height_is_refused(self):
        source = self.write("flat.dxf", FLAT)
        for name in ("flat.emf", "flat.wmf"):
            code, _, err = run(CLI, "export", source, self.path(name))
            self.assertEqual(code, 1)
            self.assertIn("Nothing to Draw !", err)
            self.assertFalse(os.path.exists(self.path(name)))
        self.assertEqual([n for n in os.listdir(self.folder) if ".tmp" in n], [])

    def test_files_are_replaced_whole(self):
        source = self.write("box.dxf", BOX)
        for name in ("old.pdf", "old.svg", "old.emf", "old.wmf"):
            target = self.write(name, "old contents")
            self.export(source, name)
            with open(target, "rb") as f:
                self.assertNotEqual(f.read(12), b"old contents")
        self.assertEqual([n for n in os.listdir(self.folder) if ".tmp" in n], [])
        if os.geteuid() != 0:
            # A folder that takes no new file: the export fails and the old file stays.
            target = self.write("kept.pdf", "old contents")
            os.chmod(self.folder, 0o500)
            code, _, _ = run(CLI, "export", source, target)
            os.chmod(self.folder, 0o700)
            self.assertEqual(code, 1)
            with open(target) as f:
                self.assertEqual(f.read(), "old contents")

    def test_qt_path_is_kept_for_comparison(self):
        source = self.write("box.dxf", BOX)
        pdf = self.export(source, "qt.pdf", "--via-qt")
        _, out, _ = run("pdfinfo", pdf)
        self.assertRegex(out, r"Producer:\s+Qt")
        svg = self.export(source, "qt.svg", "--via-qt")
        with open(svg) as f:
            self.assertIn("Generated with Qt", f.read())


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main(verbosity=2)
