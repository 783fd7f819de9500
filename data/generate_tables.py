#!/usr/bin/env python3
"""Writes the bark table and the four log volume tables of this folder.

The shipped numbers are MODEL values, not official ones. Each table is drawn from a
smooth curve through a few control values; the control values are the figures that
the program's users know from the official tables, so those cells come out exactly.
Replace the files with official tables of the same shape whenever you have them
(see README.md, "Volume and bark tables").

Bark table (BarkTables.csv): for a diameter d over bark (11..100 cm) the under-bark
diameter du(d) is a monotone cubic (Fritsch-Carlson) through the control points;
the table value is the under-bark volume of a one-metre log in 0.1 m3,
z = du^2 * 0.314 / 400, rounded half up to four decimals.

Volume tables (VolumeTable*.csv): the volume of a log of length L (m) and diameter d
(cm) is V = f(d) * pi/4 * (d/100)^2 * L (m3), with the form factor f(d) a monotone
cubic through the control points of the table, rounded half up to 0.01 m3.

Python 3 standard library only. Run from anywhere: python3 data/generate_tables.py
"""
from decimal import Decimal, ROUND_HALF_UP
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
C = 400 / 0.314  # z * C is the squared under-bark diameter in cm^2


def pchip(xs, ys):
    """Monotone piecewise cubic Hermite interpolant (Fritsch-Carlson)."""
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    delta = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    m = [0.0] * n
    if n == 2:
        m = [delta[0], delta[0]]
    else:
        for i in range(1, n - 1):
            if delta[i - 1] * delta[i] <= 0:
                m[i] = 0.0
            else:
                w1 = 2 * h[i] + h[i - 1]
                w2 = h[i] + 2 * h[i - 1]
                m[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i])

        def end(h0, h1, d0, d1):
            s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1)
            if s * d0 <= 0:
                return 0.0
            if d0 * d1 <= 0 and abs(s) > abs(3 * d0):
                return 3 * d0
            return s

        m[0] = end(h[0], h[1], delta[0], delta[1])
        m[-1] = end(h[-1], h[-2], delta[-1], delta[-2])

    def f(x):
        if x <= xs[0]:
            return ys[0] + m[0] * (x - xs[0])
        if x >= xs[-1]:
            return ys[-1] + m[-1] * (x - xs[-1])
        i = max(k for k in range(n - 1) if xs[k] <= x)
        t = (x - xs[i]) / h[i]
        h00 = (1 + 2 * t) * (1 - t) ** 2
        h10 = t * (1 - t) ** 2
        h01 = t * t * (3 - 2 * t)
        h11 = t * t * (t - 1)
        return h00 * ys[i] + h10 * h[i] * m[i] + h01 * ys[i + 1] + h11 * h[i] * m[i + 1]

    return f


def half_up(value, decimals):
    q = Decimal(1).scaleb(-decimals)
    return Decimal(repr(value)).quantize(q, rounding=ROUND_HALF_UP)


def comma(dec, strip):
    text = format(dec, 'f')
    if strip and '.' in text:
        text = text.rstrip('0').rstrip('.')
    return text.replace('.', ',')


# ---------------------------------------------------------------- bark tables
# Control values: diameter over bark (cm) -> table value z (0.1 m3 per metre).
BARK_CONTROL = {
    1: {11: 0.085, 20: 0.2868, 30: 0.6519, 50: 1.8323, 100: 7.2828},
    # Table 2 equals table 1 up to 40 cm and has its own curve beyond.
    2: {50: 1.7574, 100: 7.1333},
    # Table 3 stays at its 60 cm value for every larger diameter.
    3: {11: 0.0885, 20: 0.296, 30: 0.6612, 50: 1.7795, 60: 2.5527},
    # Table 4 gives no deduction below 20 cm.
    4: {20: 0.245, 30: 0.5764, 50: 1.6428, 100: 6.5249},
    5: {11: 0.085, 20: 0.2872, 30: 0.6565, 50: 1.8551, 100: 7.4629},
    6: {11: 0.0669, 20: 0.2435, 30: 0.5774, 50: 1.6692, 100: 6.7923},
}
DIAMETERS = range(11, 101)


def under_bark_curve(points):
    xs = sorted(points)
    return pchip(xs, [math.sqrt(points[x] * C) for x in xs])


def bark_tables():
    tables = {}
    du1 = under_bark_curve(BARK_CONTROL[1])
    tables[1] = [half_up(du1(d) ** 2 / C, 4) for d in DIAMETERS]

    pts2 = {30: BARK_CONTROL[1][30], 40: float(tables[1][40 - 11])}
    pts2.update(BARK_CONTROL[2])
    du2 = under_bark_curve(pts2)
    tables[2] = [tables[1][d - 11] if d <= 40 else half_up(du2(d) ** 2 / C, 4) for d in DIAMETERS]

    du3 = under_bark_curve(BARK_CONTROL[3])
    cap = Decimal(str(BARK_CONTROL[3][60]))
    tables[3] = [cap if d >= 60 else half_up(du3(d) ** 2 / C, 4) for d in DIAMETERS]

    du4 = under_bark_curve(BARK_CONTROL[4])
    tables[4] = [Decimal(0) if d < 20 else half_up(du4(d) ** 2 / C, 4) for d in DIAMETERS]

    for t in (5, 6):
        du = under_bark_curve(BARK_CONTROL[t])
        tables[t] = [half_up(du(d) ** 2 / C, 4) for d in DIAMETERS]

    for t, values in tables.items():
        for d, z in zip(DIAMETERS, values):
            if z > 0:
                du = math.sqrt(float(z) * C)
                assert 0 < du < d or d == 11, (t, d, z)
        assert all(a <= b for a, b in zip(values, values[1:])), t
        for d, z in BARK_CONTROL[t].items():
            assert values[d - 11] == Decimal(str(z)), (t, d, values[d - 11], z)
    assert tables[2][:30] == tables[1][:30]
    assert all(v == Decimal(0) for v in tables[4][:9])
    return tables


def write_bark(tables):
    lines = ['Kora;' + ';'.join(str(d) for d in DIAMETERS)]
    for t in range(1, 7):
        lines.append(str(t) + ';' + ';'.join(comma(z, False) for z in tables[t]))
    with open(os.path.join(HERE, 'BarkTables.csv'), 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


# ---------------------------------------------------------------- volume tables
# name, diameters, row lengths (m, as written), form-factor control points,
# telling cells {(length text, d): volume text}, fixed decimals in the text.
def tenths(lo, hi):
    return [comma(Decimal(k) / 10, True) for k in range(lo, hi + 1)]


def steps(lo, hi, step):
    out, v = [], Decimal(lo)
    while v <= Decimal(hi):
        out.append(comma(v.quantize(Decimal('0.01')), False))
        v += Decimal(step)
    return out


VOLUME = [
    dict(name='SC', diameters=range(10, 101), lengths=tenths(10, 299), fixed=False,
         form={10: 0.765, 20: 0.79, 30: 0.812, 40: 0.796, 100: 0.7686},
         telling={('4', 10): '0,02', ('4', 20): '0,1', ('4', 30): '0,23', ('4', 40): '0,4',
                  ('4', 100): '2,41', ('29,9', 10): '0,18', ('29,9', 100): '18,05'}),
    dict(name='TP', diameters=range(10, 131), lengths=tenths(10, 299), fixed=False,
         form={10: 0.9, 30: 0.85, 70: 0.853, 130: 0.857},
         telling={('4', 10): '0,03', ('4', 30): '0,24', ('4', 130): '4,55'}),
    dict(name='JD', diameters=range(11, 101), fixed=True,
         lengths=steps('2.00', '14.00', '0.25') + steps('14.50', '29.50', '0.50'),
         form={11: 0.8, 30: 0.92, 100: 0.907},
         telling={('4,00', 11): '0,03', ('4,00', 30): '0,26', ('4,00', 100): '2,85',
                  ('29,50', 45): '0,00', ('14,00', 41): '0,00'}),
    dict(name='BO', diameters=range(10, 60), lengths=['11,6'], fixed=False,
         form={10: 0.88, 30: 0.94, 59: 0.905},
         telling={('11,6', 10): '0,08', ('11,6', 30): '0,77', ('11,6', 59): '2,87'}),
]
ROW_COUNTS = {'SC': 290, 'TP': 290, 'JD': 80, 'BO': 1}


def volume_table(spec):
    xs = sorted(spec['form'])
    ff = pchip(xs, [spec['form'][x] for x in xs])
    rows = []
    for length in spec['lengths']:
        metres = float(length.replace(',', '.'))
        cells = []
        for d in spec['diameters']:
            if spec['name'] == 'JD' and metres >= 14 and d >= 41:
                v = Decimal('0')  # no volume for long thick logs
            else:
                v = half_up(ff(d) * math.pi / 4 * (d / 100) ** 2 * metres, 2)
            cells.append(v)
        rows.append((length, cells))
    assert len(rows) == ROW_COUNTS[spec['name']], spec['name']
    # thicker or longer never smaller (outside the zero block)
    for _, cells in rows:
        nz = [c for c in cells if c > 0]
        assert all(a <= b for a, b in zip(nz, nz[1:])), spec['name']
    for a, b in zip(rows, rows[1:]):
        assert all(x <= y or y == 0 for x, y in zip(a[1], b[1])), spec['name']
    lookup = {(length, d): c for length, cells in rows for d, c in zip(spec['diameters'], cells)}
    for key, text in spec['telling'].items():
        want = Decimal(text.replace(',', '.'))
        assert lookup[key] == want, (spec['name'], key, lookup[key], text)
    return rows


def write_volume(spec, rows):
    lines = [spec['name'] + ';' + ';'.join(str(d) for d in spec['diameters'])]
    for length, cells in rows:
        lines.append(length + ';' + ';'.join(comma(c, not spec['fixed']) for c in cells))
    path = os.path.join(HERE, 'VolumeTable%s.csv' % spec['name'])
    with open(path, 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    write_bark(bark_tables())
    for spec in VOLUME:
        write_volume(spec, volume_table(spec))


if __name__ == '__main__':
    main()
